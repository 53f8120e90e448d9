#include "games/game_list.h"

namespace orv {

GameList makeGameList() {
  GameList all;
  // archery, archery_intermediate, archery_advanced
  // blackjack
  // hen_sprint
  // poker
  // president
  // hangman
  return all;
}

}  // namespace orv
