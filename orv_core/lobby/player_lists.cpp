#include "lobby/player_lists.h"

#include <cstdint>
#include <string>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"
#include "lobby/friends_texts.h"
#include "lobby/online_menu.h"
#include "lobby/player_menu.h"
#include "net/fold_name.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv {
namespace {

// A list of names that keeps the cursor on the same name across rebuilds.
class NameList : public OnlineMenu {
 public:
  using OnlineMenu::OnlineMenu;

 protected:
  // The name under the cursor, before the items are cleared.
  std::string selectedName() const { return selected < names_.size() ? names_[selected] : std::string(); }
  void clearNames() {
    items.clear();
    names_.clear();
  }
  void add(std::string const& label, std::string const& name, std::function<void(Context&)> action) {
    items.push_back({[label] { return label; }, std::move(action)});
    names_.push_back(name);
  }
  // Back on `name` when it is still listed (the last such line), else on
  // the first line.
  void reselect(std::string const& name) {
    selected = 0;
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] == name) selected = i;
    }
  }
  // The list follows the client while it is shown.
  bool changed(Context& ctx) const {
    return ctx.online && !ctx.screens.empty() && ctx.screens.back().get() == this &&
           ctx.online->revision != builtRevision_;
  }

  std::uint64_t builtRevision_ = 0;

 private:
  std::vector<std::string> names_;
};

bool isMe(net::OnlineClient const& client, std::string const& name) {
  return net::foldName(name) == net::foldName(client.ownName);
}

class PlayersMenu final : public NameList {
 public:
  PlayersMenu(Context& ctx, Screen* parent)
      : NameList(parent, [lang = ctx.lang, client = ctx.online] {
          return lang->format("platform.casino_players", {Arg("n", static_cast<long long>(client->players.size()))});
        }) {}

  void enter(Context& ctx, bool back) override {
    build(ctx);
    NameList::enter(ctx, back);
  }

  void update(Context& ctx, double seconds) override {
    NameList::update(ctx, seconds);
    if (changed(ctx)) build(ctx);
  }

 private:
  void build(Context& ctx) {
    net::OnlineClient const& client = *ctx.online;
    Lang const& lang = *ctx.lang;
    builtRevision_ = client.revision;
    std::string const wanted = selectedName();
    clearNames();
    for (net::PlayerInfo const& p : client.players) {
      bool const me = isMe(client, p.name);
      std::string label = p.admin ? lang.format("platform.player_admin", {Arg("name", p.name)}) : p.name;
      if (!me) label += ", " + friends::status(lang, client, p.name);
      add(label, p.name, [this, name = p.name, admin = p.admin, me](Context& c) {
        if (me) {
          c.speech->sayNow(c.lang->get("platform.account_not_yourself"));
        } else {
          c.push(makePlayerMenu(c, parent, name, admin));
        }
      });
    }
    reselect(wanted);
  }
};

class AllPlayersMenu final : public NameList {
 public:
  AllPlayersMenu(Context& ctx, Screen* parent)
      : NameList(parent, [lang = ctx.lang, client = ctx.online] {
          return lang->format("platform.all_players_title", {Arg("n", static_cast<long long>(client->allPlayers.size()))});
        }) {
    Lang const* lang = ctx.lang;
    items.push_back({[lang] { return lang->get("platform.all_players_loading"); }, nullptr});
    ctx.online->requestAllPlayers();
  }

  void update(Context& ctx, double seconds) override {
    NameList::update(ctx, seconds);
    if (ctx.screens.empty() || ctx.screens.back().get() != this || !ctx.online->allPlayersLoaded) return;
    if (!built_) {
      built_ = true;
      build(ctx);
      // Heard as on entry, now that it holds the names.
      enter(ctx, false);
    } else if (changed(ctx)) {
      build(ctx);
    }
  }

 private:
  void build(Context& ctx) {
    net::OnlineClient const& client = *ctx.online;
    Lang const& lang = *ctx.lang;
    builtRevision_ = client.revision;
    std::string const wanted = selectedName();
    clearNames();
    for (net::AccountInfo const& a : client.allPlayers) {
      if (isMe(client, a.name)) continue;
      std::string label = a.name + ", " + friends::status(lang, client, a.name);
      if (a.online) label += ", " + lang.get("platform.player_online");
      add(label, a.name, [this, name = a.name](Context& c) { c.push(makePlayerMenu(c, parent, name, false)); });
    }
    if (items.empty()) {
      Lang const* l = &lang;
      items.push_back({[l] { return l->get("platform.invite_nobody"); }, nullptr});
    }
    reselect(wanted);
  }

  bool built_ = false;
};

}  // namespace

std::unique_ptr<Screen> makePlayersMenu(Context& ctx, Screen* parent) {
  return std::make_unique<PlayersMenu>(ctx, parent);
}

std::unique_ptr<Screen> makeAllPlayersMenu(Context& ctx, Screen* parent) {
  return std::make_unique<AllPlayersMenu>(ctx, parent);
}

}  // namespace orv
