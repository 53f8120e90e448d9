/*
 * Shows the open tables as a list with one line for each, built from the client's table list.
 * Choosing a line sends a join request and leaves the list up; the screen changes only when the
 * reply of kind "table" arrives. The table's id is the key a line is added under.
 */
#include "lobby/tables_menu.h"

#include <cstdint>
#include <string>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/local_table.h"
#include "lobby/kept_list.h"
#include "lobby/heard_text.h"
#include "lobby/online_texts.h"
#include "lobby/table_menu.h"
#include "net/online_client.h"
#include "net/records.h"

namespace orv {
namespace {

// The extra parts follow in a fixed order: saved round, awaited names, private, playing. A saved
// private table with nobody awaited gets its base line, then the saved part, then the private
// part. Awaited names are told for saved tables only.
std::string tableLine(Lang const& lang, net::TableInfo const& t) {
  std::string line = lang.format("platform.table_line",
                                 {Arg("name", online::heardName(lang, t.host)),
                                  Arg("game", online::gameName(lang, t.game)),
                                  Arg("n", static_cast<long long>(t.players.size())),
                                  Arg("max", static_cast<long long>(t.max))});
  if (t.saved) {
    line += ", " + lang.format("platform.table_saved", {Arg("n", static_cast<long long>(t.round)),
                                                            Arg("part", savedPartName(lang, t.game))});
    if (!t.waiting.empty()) line += ", " + lang.format("platform.table_waits_for", {Arg("names", online::joinNames(lang, t.waiting))});
  }
  if (t.isPrivate) line += ", " + lang.get("platform.table_private");
  if (t.playing) line += ", " + lang.get("platform.table_playing");
  return line;
}

class TablesMenu final : public KeptList<std::int32_t> {
 public:
  TablesMenu(Context& ctx, Screen* parent)
      : KeptList(parent, [lang = ctx.lang, client = ctx.online] {
          return lang->format("platform.tables_title", {Arg("n", static_cast<long long>(client->tables.size()))});
        }) {}

  void reply(Context& ctx, net::Reply const& answer) override {
    if (answer.kind == "table") {
      // The table menu gets this list's own parent rather than the list, which the replacement
      // takes off the screen.
      ctx.replace(makeTableMenu(ctx, parent));
      return;
    }
    KeptList::reply(ctx, answer);
  }

 private:
  void fill(Context& ctx) override {
    Lang const* lang = ctx.lang;
    for (net::TableInfo const& t : ctx.online->tables) {
      // The id is captured by value because a new "tables" message swaps the client's list, and a
      // reference to the entry would then dangle.
      add(tableLine(*lang, t), t.id, [id = t.id](Context& c) {
        if (c.online) c.online->joinTable(id, "");
      });
    }
    if (items.empty()) items.push_back({[lang] { return lang->get("platform.tables_none"); }, nullptr});
  }
};

}  // namespace

std::unique_ptr<Screen> makeTablesMenu(Context& ctx, Screen* parent) {
  return std::make_unique<TablesMenu>(ctx, parent);
}

}  // namespace orv
