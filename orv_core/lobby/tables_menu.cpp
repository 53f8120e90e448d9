#include "lobby/tables_menu.h"

#include <cstdint>
#include <string>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"
#include "lobby/online_menu.h"
#include "lobby/online_texts.h"
#include "lobby/table_menu.h"
#include "net/online_client.h"
#include "net/records.h"

namespace orv {
namespace {

std::string tableLine(Lang const& lang, net::TableInfo const& t) {
  std::string line = lang.format("platform.table_line",
                                 {Arg("name", t.host), Arg("game", online::gameName(lang, t.game)),
                                  Arg("n", static_cast<long long>(t.players.size())),
                                  Arg("max", static_cast<long long>(t.max))});
  if (t.saved) {
    line += ", " + lang.format("platform.table_saved", {Arg("n", static_cast<long long>(t.round))});
    if (!t.waiting.empty()) line += ", " + lang.format("platform.table_waits_for", {Arg("names", online::joinNames(t.waiting))});
  }
  if (t.isPrivate) line += ", " + lang.get("platform.table_private");
  if (t.playing) line += ", " + lang.get("platform.table_playing");
  return line;
}

class TablesMenu final : public OnlineMenu {
 public:
  TablesMenu(Context& ctx, Screen* parent)
      : OnlineMenu(parent, [lang = ctx.lang, client = ctx.online] {
          return lang->format("platform.tables_title", {Arg("n", static_cast<long long>(client->tables.size()))});
        }) {}

  void enter(Context& ctx, bool back) override {
    build(ctx);
    OnlineMenu::enter(ctx, back);
  }

  void update(Context& ctx, double seconds) override {
    OnlineMenu::update(ctx, seconds);
    if (ctx.screens.empty() || ctx.screens.back().get() != this || !ctx.online) return;
    if (ctx.online->revision != builtRevision_) build(ctx);
  }

  void reply(Context& ctx, net::Reply const& answer) override {
    if (answer.kind == "table") {
      ctx.replace(makeTableMenu(ctx, parent));
      return;
    }
    OnlineMenu::reply(ctx, answer);
  }

 private:
  void build(Context& ctx) {
    net::OnlineClient const& client = *ctx.online;
    builtRevision_ = client.revision;
    std::int32_t const wanted = selected < ids_.size() ? ids_[selected] : 0;
    items.clear();
    ids_.clear();
    Lang const* lang = ctx.lang;
    for (net::TableInfo const& t : client.tables) {
      std::string const line = tableLine(*lang, t);
      items.push_back({[line] { return line; },
                       [id = t.id](Context& c) {
                         if (c.online) c.online->joinTable(id, "");
                       }});
      ids_.push_back(t.id);
    }
    if (items.empty()) {
      items.push_back({[lang] { return lang->get("platform.tables_none"); }, nullptr});
      ids_.push_back(0);
    }
    selected = 0;
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      if (ids_[i] == wanted) selected = i;
    }
  }

  std::vector<std::int32_t> ids_;
  std::uint64_t builtRevision_ = 0;
};

}  // namespace

std::unique_ptr<Screen> makeTablesMenu(Context& ctx, Screen* parent) {
  return std::make_unique<TablesMenu>(ctx, parent);
}

}  // namespace orv
