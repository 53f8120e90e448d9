#pragma once
// Hangman at the frame's local tables: the record the local-table menus use
// (one player, no bots, the options menu, opening a new or saved game, how
// far a saved game went and who played) and the game's registry entry.

#include "frame/game_registry.h"
#include "frame/local_game.h"

namespace orv {

LocalGame hangmanLocalGame();
GameInfo hangmanGameInfo();

}  // namespace orv
