#pragma once
// Poker in the frame's menus: the registry entry that makes a local table,
// and the local-table record through which the local-table menus edit the
// options, open a new or saved tournament and describe the saved ones.

#include "frame/game_registry.h"
#include "frame/local_game.h"

namespace orv {

LocalGame pokerLocalGame();
// The registry entry "poker".
GameInfo pokerGameInfo();

}  // namespace orv
