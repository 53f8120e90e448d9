#pragma once
// Every game the program plays, in the fixed order of the choosers:
// archery, archery_intermediate, archery_advanced, blackjack, hen_sprint,
// poker, president, hangman. A game appears here once it is built.

#include "frame/game_registry.h"

namespace orv {

GameList makeGameList();

}  // namespace orv
