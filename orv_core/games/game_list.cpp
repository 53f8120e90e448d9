#include "games/game_list.h"

#include "games/blackjack/local_game.h"

namespace orv {

GameList makeGameList() {
  GameList all;
  // archery, archery_intermediate, archery_advanced
  // blackjack
  all.push_back(blackjackGameInfo());
  // hen_sprint
  // poker
  // president
  // hangman
  return all;
}

}  // namespace orv
