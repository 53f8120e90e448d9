#pragma once
// What the game choosers list for one category: a game with levels once,
// under its group's name, and every other game under its id.

#include <string>
#include <vector>

#include "frame/game_registry.h"

namespace orv {

struct Lang;

struct GameChoice {
  std::string name;      // the group, or the game id
  bool grouped = false;  // name is a group whose level is asked next
};

// The choices of the registry's games of `category` in registry order, only
// those with online tables when `onlineOnly` is set; each name once.
std::vector<GameChoice> gameChoices(std::string const& category, bool onlineOnly);
// The same over a given list of games.
std::vector<GameChoice> gameChoices(GameList const& list, std::string const& category, bool onlineOnly);
// "<group>.game" for a group, "<id>.name" for a game.
std::string gameChoiceName(Lang const& lang, GameChoice const& choice);

}  // namespace orv
