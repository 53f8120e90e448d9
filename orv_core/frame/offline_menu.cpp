/*
 * Builds the menus that lead a player without a server to a new game or a saved one. The top menu
 * pushes makeChoice, which builds one step at a time: each line pushes the next step with one more
 * text filled in, until a line stands for a single game and starts it or opens its saved list. The
 * lines keep pointers into the game list and to the top menu, so both have to stay in place while
 * the choosers are open.
 */
#include "frame/offline_menu.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/game_choices.h"
#include "frame/game_screen.h"
#include "frame/saved_games.h"
#include "speech/speech.h"

namespace orv {

namespace {

// A game that has no maker for a saved list never counts, whatever is stored under its id.
bool hasSaved(Context& ctx, GameInfo const& game) {
  return game.saved && !localSavedList(ctx, game.id).empty();
}

void sayNoneSaved(Context& ctx) { ctx.topVoice().sayNow(ctx.lang->get("platform.saved_none")); }

void openLocalSaved(Context& ctx, GameInfo::SavedMaker const& maker, MenuScreen* parent) {
  // A missing maker and a maker that returns null end the same way, in the spoken notice, so a
  // null screen is never pushed.
  auto list = maker ? maker(ctx, parent) : nullptr;
  if (list) {
    ctx.push(std::move(list));
  } else {
    sayNoneSaved(ctx);
  }
}

void startLocalGame(Context& ctx, GameInfo const& game, MenuScreen* parent) {
  if (game.table) {
    ctx.push(game.table(ctx, parent, false));
  } else {
    ctx.push(makeGameScreen(game, IGame::Mode::New, parent));
  }
}

// The two texts select the step: no category lists the categories, a category without a group
// lists its games, and a group lists its levels. Saved and new games share the walk; with `saved`
// set, whatever has nothing saved is left out at each step.
std::unique_ptr<MenuScreen> makeChoice(Context& ctx, GameList const& list, MenuScreen* parent, bool saved,
                                       std::string const& category, std::string const& group) {
  Context* const c = &ctx;
  // Captures by reference, so it may be used only while this function runs. The line actions run
  // later and must not hold it.
  auto qualifies = [&](GameInfo const& game) { return !saved || hasSaved(ctx, game); };
  // Captures by value, because the actions it returns outlive this call. They keep the pointer to
  // the game, which is why callers pass the element in the list and never a copy.
  auto gameAction = [saved, parent](GameInfo const* game) -> std::function<void(Context&)> {
    if (saved) return [game, parent](Context& ctx) { openLocalSaved(ctx, game->saved, parent); };
    return [game, parent](Context& ctx) { startLocalGame(ctx, *game, parent); };
  };
  GameList const* const games = &list;

  std::vector<MenuItem> items;
  std::function<std::string()> title;
  if (category.empty()) {
    for (auto const& name : gameCategories()) {
      // A category is shown only if at least one of its games qualifies, so its line does not lead
      // to a list holding nothing but Back.
      bool const offered = std::any_of(list.begin(), list.end(), [&](GameInfo const& game) {
        return game.category == name && qualifies(game);
      });
      if (!offered) continue;
      items.push_back({[c, name] { return c->lang->get("platform.category_" + name); },
                       [games, parent, saved, name](Context& ctx) {
                         ctx.push(makeChoice(ctx, *games, parent, saved, name, ""));
                       }});
    }
    title = [c, saved] {
      return c->lang->get(saved ? "platform.saved_choose_category" : "platform.table_choose_category");
    };
  } else if (group.empty()) {
    for (auto const& choice : gameChoices(list, category, false)) {
      if (choice.grouped) {
        // One qualifying level is enough to offer the whole group; the level step then filters the
        // levels one by one.
        bool const offered = std::any_of(list.begin(), list.end(), [&](GameInfo const& game) {
          return game.group == choice.name && qualifies(game);
        });
        if (!offered) continue;
        items.push_back({[c, choice] { return gameChoiceName(*c->lang, choice); },
                         [games, parent, saved, category, name = choice.name](Context& ctx) {
                           ctx.push(makeChoice(ctx, *games, parent, saved, category, name));
                         }});
      } else {
        // For a choice that is not grouped, the name is a game's id, and the game itself has to be
        // found again for its action.
        auto const game = std::find_if(list.begin(), list.end(),
                                       [&](GameInfo const& g) { return g.id == choice.name; });
        if (game == list.end() || !qualifies(*game)) continue;
        items.push_back({[c, choice] { return gameChoiceName(*c->lang, choice); }, gameAction(&*game)});
      }
    }
    title = [c, saved] {
      return c->lang->get(saved ? "platform.saved_choose_game" : "platform.table_choose_game");
    };
  } else {
    // Only the group is compared here, so the category passed along has no effect on which levels
    // appear.
    for (auto const& game : list) {
      if (game.group != group || !qualifies(game)) continue;
      items.push_back({[c, key = game.levelKey] { return c->lang->get(key); }, gameAction(&game)});
    }
    title = [c, group] { return c->lang->format("platform.level_title", {Arg("game", c->lang->get(group + ".game"))}); };
  }
  // Added after the filtering at every step, so the menu has a line even when no game qualified.
  items.push_back({[c] { return c->lang->get("platform.back"); }, [](Context& ctx) { ctx.pop(); }});

  auto menu = std::make_unique<MenuScreen>(std::move(title), std::move(items), 0);
  if (!group.empty()) menu->manualPage = group;
  // Blackjack and poker are card games too: who looks for them among the
  // kinds of game or the card games is told where they are.
  if (!saved && (category.empty() || category == "cards")) menu->about = phraseLabel(c->lang, "platform.casino_where");
  return menu;
}

class OfflineMenu : public MenuScreen {
 public:
  // The base starts with no title and no lines; the body sets them, since the actions need `this`
  // as the parent handed down to the choosers.
  OfflineMenu(Context& ctx, GameList const& list) : MenuScreen(nullptr, {}, 0) {
    Context* const c = &ctx;
    GameList const* const games = &list;
    titleFn = [c] { return c->lang->get("platform.games"); };
    items = {
        {[c] { return c->lang->get("platform.table_create"); },
         [this, games](Context& ctx) { ctx.push(makeChoice(ctx, *games, this, false, "", "")); }},
        {[c] { return c->lang->get("platform.saved_title"); },
         [this, games](Context& ctx) { offerSaved(ctx, *games); }},
    };
  }

 private:
  void offerSaved(Context& ctx, GameList const& list) {
    // An interrupted match kept as progress is listed with the saved tables.
    for (auto const& game : list)
      if (game.adopt) game.adopt(ctx);
    // Asked only after the adoption above, so a match just adopted can count. Without any saved
    // game the player hears so at once instead of entering an empty chooser.
    bool const any = std::any_of(list.begin(), list.end(), [&](GameInfo const& game) { return hasSaved(ctx, game); });
    if (any) {
      ctx.push(makeChoice(ctx, list, this, true, "", ""));
    } else {
      sayNoneSaved(ctx);
    }
  }
};

}  // namespace

std::unique_ptr<MenuScreen> makeOfflineMenu(Context& ctx) { return makeOfflineMenu(ctx, games()); }

std::unique_ptr<MenuScreen> makeOfflineMenu(Context& ctx, GameList const& list) {
  return std::make_unique<OfflineMenu>(ctx, list);
}

std::unique_ptr<MenuScreen> makeOfflineChoice(Context& ctx, MenuScreen* parent, bool saved,
                                              std::string const& category, std::string const& group) {
  return makeChoice(ctx, games(), parent, saved, category, group);
}

}  // namespace orv
