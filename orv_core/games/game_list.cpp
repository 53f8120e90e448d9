#include "games/game_list.h"

#include "games/hangman/local_game.h"

namespace orv {

GameList makeGameList() {
  GameList all;
  // archery, archery_intermediate, archery_advanced
  // blackjack
  // hen_sprint
  // poker
  // president
  // hangman
  all.push_back(hangmanGameInfo());
  return all;
}

}  // namespace orv
