/*
 * Builds the chain of choosers that ends in a request for a new table. One menu class serves the
 * three steps: its constructor sees which of category and group are filled in and lists
 * categories, games or levels, and a choice either pushes a further step or sends the request. The
 * answer arrives in `reply` on the step that is on top, which swaps the chain for the table's
 * menu. The steps share the game list by reference and a raw pointer to the category step, which
 * is looked up on the stack before it is used.
 */
#include "lobby/new_table_menu.h"

#include <algorithm>
#include <string>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/game_choices.h"
#include "frame/game_registry.h"
#include "lobby/online_menu.h"
#include "lobby/online_texts.h"
#include "lobby/table_menu.h"
#include "net/online_client.h"

namespace orv {
namespace {

// Only sends the request. The chooser stays on top until the "table" reply arrives, so a refusal
// leaves the player at the same choice.
void createTable(Context& ctx, std::string const& game) {
  if (ctx.online) ctx.online->createTable(game, 8, false);
}

class NewTableMenu final : public OnlineMenu {
 public:
  // The step follows from the arguments: a group asks the level, else a
  // category asks the game, else the category is asked. `first` is the
  // category step of the chain (null for that step itself).
  NewTableMenu(Context& ctx, Screen* parent, GameList const& list, std::string const& category, Screen* first,
               std::string const& group)
      : OnlineMenu(parent, title(*ctx.lang, category, group)), first_(first) {
    Lang const* lang = ctx.lang;
    // The group has to be tested first: the level step is given the category as well, and would
    // otherwise list that category's games again.
    if (!group.empty()) {
      for (GameInfo const& game : list) {
        if (!game.online || game.group != group) continue;
        items.push_back({[lang, key = game.levelKey] { return lang->get(key); },
                         [id = game.id](Context& c) { createTable(c, id); }});
      }
    } else if (!category.empty()) {
      for (GameChoice const& choice : gameChoices(list, category, true)) {
        if (choice.grouped) {
          items.push_back({[lang, choice] { return gameChoiceName(*lang, choice); },
                           [this, &list, category, name = choice.name](Context& c) {
                             // Hands on `first_` rather than `this`, so the level step can also
                             // clear the chain down to the category step.
                             c.push(std::make_unique<NewTableMenu>(c, this->parent, list, category, first_, name));
                           }});
        } else {
          items.push_back({[lang, id = choice.name] { return online::gameName(*lang, id); },
                           [id = choice.name](Context& c) { createTable(c, id); }});
        }
      }
    } else {
      for (std::string const& kind : gameCategories()) {
        bool const offered = std::any_of(list.begin(), list.end(),
                                         [&](GameInfo const& g) { return g.online && g.category == kind; });
        if (!offered) continue;
        items.push_back({[lang, key = "platform.category_" + kind] { return lang->get(key); },
                         [this, &list, kind](Context& c) {
                           // The category step passes itself as `first`; its own `first_` is null.
                           c.push(std::make_unique<NewTableMenu>(c, this->parent, list, kind, this, std::string()));
                         }});
      }
    }
    items.push_back({[lang] { return lang->get("platform.back"); }, [](Context& c) { c.pop(); }});
  }

  void reply(Context& ctx, net::Reply const& answer) override {
    if (answer.kind != "table") {
      OnlineMenu::reply(ctx, answer);
      return;
    }
    // The whole chain goes: the table's menu takes the category step's place.
    bool const chained = first_ && std::any_of(ctx.screens.begin(), ctx.screens.end(),
                                               [this](auto const& s) { return s.get() == first_; });
    // With all three steps open, this pops the level and game steps, and `replace` then puts the
    // table's menu where the category step was. Without a category step on the stack only the top
    // menu is replaced. `parent` is read after this step may have been popped, which works because
    // popped screens are retired and not destroyed at once.
    if (chained) ctx.popTo(first_);
    ctx.replace(makeTableMenu(ctx, parent));
  }

 private:
  // Gives back a function, so the level title is formatted when it is asked for; a group "x" takes
  // its game name from the phrase "x.game".
  static std::function<std::string()> title(Lang const& lang, std::string const& category, std::string const& group) {
    Lang const* l = &lang;
    if (!group.empty()) {
      return [l, group] { return l->format("platform.level_title", {Arg("game", l->get(group + ".game"))}); };
    }
    char const* key = category.empty() ? "platform.table_choose_category" : "platform.table_choose_game";
    return phraseLabel(l, key);
  }

  Screen* const first_;
};

}  // namespace

std::unique_ptr<Screen> makeNewTableMenu(Context& ctx, Screen* parent) { return makeNewTableMenu(ctx, parent, games()); }

std::unique_ptr<Screen> makeNewTableMenu(Context& ctx, Screen* parent, GameList const& list) {
  return std::make_unique<NewTableMenu>(ctx, parent, list, std::string(), nullptr, std::string());
}

}  // namespace orv
