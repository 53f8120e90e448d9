#include "games/game_list.h"

#include "games/president/local_game.h"

namespace orv {

GameList makeGameList() {
  GameList all;
  // archery, archery_intermediate, archery_advanced
  // blackjack
  // hen_sprint
  // poker
  // president
  all.push_back(presidentGameInfo());
  // hangman
  return all;
}

}  // namespace orv
