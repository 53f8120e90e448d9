/*
 * Reduces a game list to chooser entries in one pass, then names an entry by a phrase key built
 * from it.
 */
#include "frame/game_choices.h"

#include <algorithm>

#include "base/lang.h"

namespace orv {

std::vector<GameChoice> gameChoices(std::string const& category, bool onlineOnly) {
  return gameChoices(games(), category, onlineOnly);
}

std::vector<GameChoice> gameChoices(GameList const& list, std::string const& category, bool onlineOnly) {
  std::vector<GameChoice> out;
  for (auto const& game : list) {
    // Filtering comes before grouping, so a group is listed if even one of its levels is online.
    if (game.category != category || (onlineOnly && !game.online)) continue;
    GameChoice choice{game.group.empty() ? game.id : game.group, !game.group.empty()};
    // Levels sharing a group collapse here: the first sets the position, later ones are dropped.
    bool const listed =
        std::any_of(out.begin(), out.end(), [&](GameChoice const& c) { return c.name == choice.name; });
    if (!listed) out.push_back(std::move(choice));
  }
  return out;
}

std::string gameChoiceName(Lang const& lang, GameChoice const& choice) {
  return lang.get(choice.name + (choice.grouped ? ".game" : ".name"));
}

}  // namespace orv
