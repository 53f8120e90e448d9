/*
 * Shows two lists of players whose rows lead to the player menu. `fill` turns the client's records
 * into rows through the kept list's `add`. The players present are already held by the client,
 * while the full account list is requested on construction and stays behind a loading row until
 * the client reports it loaded. Both menus read the client without a test in their constructors
 * and in `fill`, so they must be made with one online.
 */
#include "lobby/player_lists.h"

#include <string>

#include "base/lang.h"
#include "frame/context.h"
#include "lobby/friends_texts.h"
#include "lobby/heard_text.h"
#include "lobby/kept_list.h"
#include "lobby/player_menu.h"
#include "net/fold_name.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv {
namespace {

// Both sides are folded, so spellings that fold to the same text count as the same player.
bool isMe(net::OnlineClient const& client, std::string const& name) {
  return net::foldName(name) == net::foldName(client.ownName);
}

class PlayersMenu final : public KeptList<std::string> {
 public:
  PlayersMenu(Context& ctx, Screen* parent)
      : KeptList(parent, [lang = ctx.lang, client = ctx.online] {
          // Counted whenever the title is asked for, so it follows the players who come and go;
          // the player's own entry is included.
          return lang->format("platform.casino_players", {Arg("n", static_cast<long long>(client->players.size()))});
        }) {}

 private:
  void fill(Context& ctx) override {
    net::OnlineClient const& client = *ctx.online;
    Lang const& lang = *ctx.lang;
    for (net::PlayerInfo const& p : client.players) {
      bool const me = isMe(client, p.name);
      std::string const shown = online::heardName(lang, p.name);
      std::string label = p.admin ? lang.format("platform.player_admin", {Arg("name", shown)}) : shown;
      if (!me) label += ", " + friends::status(lang, client, p.name);
      // The name as the server gave it is the row's key and goes on to the player menu; the heard
      // form is for the label only. The player's own row stays in the list but only speaks.
      add(label, p.name, [this, name = p.name, admin = p.admin, me](Context& c) {
        if (me) {
          c.topVoice().sayNow(c.lang->get("platform.account_not_yourself"));
        } else {
          c.push(makePlayerMenu(c, parent, name, admin));
        }
      });
    }
  }
};

class AllPlayersMenu final : public KeptList<std::string> {
 public:
  AllPlayersMenu(Context& ctx, Screen* parent)
      : KeptList(parent, [lang = ctx.lang, client = ctx.online] {
          return lang->format("platform.all_players_title", {Arg("n", static_cast<long long>(client->allPlayers.size()))});
        }) {
    Lang const* lang = ctx.lang;
    items.push_back({[lang] { return lang->get("platform.all_players_loading"); }, nullptr});
    ctx.online->requestAllPlayers();
  }

  void update(Context& ctx, double seconds) override {
    KeptList::update(ctx, seconds);
    // The base update can take this menu off the stack when the connection is gone, so `onTop` is
    // tested before the client is read.
    if (built_ || !onTop(ctx) || !ctx.online->allPlayersLoaded) return;
    // Set before `enter`, since `ready` returns this flag and would still hold the list back.
    built_ = true;
    // Built and heard as on entry, now that it holds the names.
    enter(ctx, false);
  }

 private:
  // The accounts the client holds before the list has loaded once are
  // those of an earlier request.
  bool ready(Context&) const override { return built_; }

  void fill(Context& ctx) override {
    net::OnlineClient const& client = *ctx.online;
    Lang const& lang = *ctx.lang;
    for (net::AccountInfo const& a : client.allPlayers) {
      if (isMe(client, a.name)) continue;
      std::string label = a.name + ", " + friends::status(lang, client, a.name);
      if (a.online) label += ", " + lang.get("platform.player_online");
      add(label, a.name, [this, name = a.name](Context& c) { c.push(makePlayerMenu(c, parent, name, false)); });
    }
    // Also the case when the only account is the player's own, which the loop skips.
    if (items.empty()) {
      Lang const* l = &lang;
      items.push_back({[l] { return l->get("platform.invite_nobody"); }, nullptr});
    }
  }

  // Set once by `update` and never cleared, so the loading row does not return in this menu.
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
