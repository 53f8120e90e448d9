#pragma once
// The screen that runs one game on the stack: it starts the game, hands it
// keys and frames, pauses it under other screens, opens the pause menu on the
// back key and the quit question on the table key, and leaves in a fixed
// order: save progress, stop speech, let the game say goodbye, return to the
// menu the game was started from.

#include <memory>

#include "frame/game.h"
#include "frame/game_registry.h"
#include "frame/menu_screen.h"
#include "frame/screen.h"

namespace orv {

// Makes the game at once through info.make. `info` must outlive the screen
// (registry entries do); `parent` is the menu shown again when the game is
// left. The caller pushes the result.
std::unique_ptr<Screen> makeGameScreen(GameInfo const& info, IGame::Mode mode, MenuScreen* parent);

}  // namespace orv
