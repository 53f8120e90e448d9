#pragma once
// How blackjack joins the program: its registry entry, and its record for
// the local tables (seven seats, bots welcome, the think time as its
// options, and the saved tables it opens and describes).

#include "frame/game_registry.h"
#include "frame/local_game.h"

namespace orv {

LocalGame blackjackLocalGame();
// The registry entry "blackjack": a casino game with online tables, played
// alone at a local table.
GameInfo blackjackGameInfo();

}  // namespace orv
