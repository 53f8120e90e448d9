#pragma once
// The games the program knows, one entry each, in the fixed order of the
// choosers. The registry is the only place that ties a game id to the code
// that makes the game, to its place in the choosers and to the screens of its
// local and saved tables. Callers find a game by its id and check a function
// for emptiness before calling it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/game.h"
#include "frame/screen.h"

namespace orv {

struct Context;

struct GameInfo {
  using TableMaker = std::function<std::unique_ptr<Screen>(Context&, Screen* parent, bool resume)>;
  using SavedMaker = std::function<std::unique_ptr<Screen>(Context&, Screen* parent)>;

  // Also the start of its phrase keys ("<id>.name") and the key of its
  // object in the game storage.
  std::string id;
  // A fresh game object; called once per game screen.
  std::function<std::unique_ptr<IGame>()> make;
  // The game has online tables on the game server.
  bool online = false;
  // One of gameCategories().
  std::string category;
  // The name the levels of one game share; empty for a game without levels.
  std::string group;
  // Phrase naming this entry's level in its group; empty without levels.
  std::string levelKey;
  // The screen of a new local table returning to `parent`; `resume` asks for
  // the game's interrupted match instead. Empty: the game is played without
  // a table.
  TableMaker table;
  // The list of the game's saved tables, null when it has none. Empty: the
  // game keeps no saved tables.
  SavedMaker saved;
  // The same list opened from the game's pause menu while it is full, to
  // delete a saved table and return to the game. Empty: not offered.
  SavedMaker savedToDelete;
  // Turns an interrupted match stored as progress into a saved table.
  std::function<void(Context&)> adopt;
};

using GameList = std::vector<GameInfo>;

// Built on first use, never changed; entries keep their addresses for the
// life of the program. Empty unless useGameList named the list's maker
// before the first call.
GameList const& games();
// Names the function that builds the registry; call before the first games().
void useGameList(GameList (*build)());
// "skill", "cards", "casino", "puzzle", "adventure"; the choosers name one by
// "platform.category_" followed by it.
std::vector<std::string> const& gameCategories();
// The games whose online tables play a match: poker, President, hangman.
bool isTableMatch(std::string const& id);

}  // namespace orv
