#pragma once
// President in the frame's menus: the registry entry that makes a local
// table, and the local-table record through which the local-table menus edit
// the options, open a new or saved table and describe the saved ones.

#include "frame/game_registry.h"
#include "frame/local_game.h"

namespace orv {

LocalGame presidentLocalGame();
// The registry entry "president".
GameInfo presidentGameInfo();

}  // namespace orv
