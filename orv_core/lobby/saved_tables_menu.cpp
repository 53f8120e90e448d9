/*
 * Lists the client's saved games as menu lines and turns the player's choices into requests to the
 * server. Opening or deleting changes nothing here at once; reply() acts when the answer comes. A
 * deletion runs from the key through the confirmation to the request, then "saved_deleted" asks
 * for a new list, and "saved_games" rebuilds the menu from it.
 */
#include "lobby/saved_tables_menu.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/input.h"
#include "frame/local_table.h"
#include "lobby/online_menu.h"
#include "lobby/online_texts.h"
#include "lobby/table_menu.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv {
namespace {

constexpr Action kDelete = actions::Delete;

std::string savedLine(Lang const& lang, net::SavedGameInfo const& g) {
  std::string line = lang.format("platform.saved_line", {Arg("game", online::gameName(lang, g.game)),
                                                         Arg("n", static_cast<long long>(g.round)),
                                                         Arg("part", savedPartName(lang, g.game))});
  line += ", " + lang.format("platform.saved_with", {Arg("names", online::joinNames(lang, g.players))});
  // Zero days has its own phrase, so the count is spoken only from 1 up.
  line += ", " + (g.daysAgo != 0 ? lang.format("platform.saved_days", {Arg("n", static_cast<long long>(g.daysAgo))})
                                 : lang.get("platform.saved_today"));
  return line;
}

class SavedTablesMenu final : public OnlineMenu {
 public:
  SavedTablesMenu(Context& ctx, Screen* parent)
      : OnlineMenu(parent, [lang = ctx.lang] { return lang->get("platform.saved_title"); }) {
    build(ctx);
  }

  void input(Context& ctx, Input const& in) override {
    // Only the first press counts: a held key's repeats and its release go on to the base menu, so
    // one press asks once.
    if (in.action == kDelete && in.down && !in.repeat) {
      askDelete(ctx);
      return;
    }
    OnlineMenu::input(ctx, in);
  }

  void help(Context& ctx) override { voice(ctx).sayNow(ctx.lang->get("platform.saved_help")); }

  void reply(Context& ctx, net::Reply const& answer) override {
    if (answer.kind == "table") {
      ctx.replace(makeTableMenu(ctx, parent));
    } else if (answer.kind == "saved_deleted") {
      voice(ctx).sayNow(ctx.lang->get("platform.saved_deleted"));
      if (ctx.online) ctx.online->requestSavedGames();
    } else if (answer.kind == "saved_games") {
      // An empty list closes the menu, since only the back line would be left.
      if (!ctx.online || ctx.online->savedGames.empty()) {
        ctx.pop();
        voice(ctx).say(ctx.lang->get("platform.saved_none"));
      } else {
        build(ctx);
        sayCurrent(ctx, "");
      }
    } else {
      OnlineMenu::reply(ctx, answer);
    }
  }

 private:
  // Keeps ids_ in step with items: index i is the same game in both, and the back line has no id.
  void build(Context& ctx) {
    items.clear();
    ids_.clear();
    Lang const* lang = ctx.lang;
    if (ctx.online) {
      for (net::SavedGameInfo const& g : ctx.online->savedGames) {
        std::string const line = savedLine(*lang, g);
        // The text is fixed here, so a game's line changes only at the next build, while the back
        // label is looked up when asked for.
        items.push_back({[line] { return line; },
                         [id = g.id](Context& c) {
                           if (c.online) c.online->openSavedGame(id);
                         }});
        ids_.push_back(g.id);
      }
    }
    // Added even without games, so items.size() - 1 below cannot wrap. With 3 games and selected
    // 2, deleting that game leaves 3 items, and min(2, 2) lands on this line.
    items.push_back({[lang] { return lang->get("platform.back"); }, [](Context& c) { c.pop(); }});
    // The position stays: after a deletion the next game takes the line.
    selected = std::min(selected, items.size() - 1);
  }

  void askDelete(Context& ctx) {
    // The last line is "back"; a game is told by its place, since a saved
    // game the server sent without an id still has its line.
    if (selected >= ids_.size()) return;
    std::string const question =
        ctx.lang->format("platform.saved_delete_confirm", {Arg("line", items[selected].label())});
    // The id is copied now, so a rebuild while the question is open cannot change which game is
    // deleted.
    ctx.push(makeOnlineConfirm(ctx, parent, question, [id = ids_[selected]](Context& c) {
      if (c.online) c.online->deleteSavedGame(id);
    }));
  }

  std::vector<std::int64_t> ids_;
};

}  // namespace

std::unique_ptr<Screen> makeSavedTablesMenu(Context& ctx, Screen* parent) {
  return std::make_unique<SavedTablesMenu>(ctx, parent);
}

}  // namespace orv
