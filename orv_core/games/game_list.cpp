/*
 * Builds the list of playable games, one entry per game, in push order. The three archery entries
 * come from one shared function and differ only in id and level text, while hen_sprint's entry is
 * written out in place.
 */
#include "games/game_list.h"

#include <random>

#include "games/archery/archery_table.h"
#include "games/blackjack/local_game.h"
#include "games/hangman/local_game.h"
#include "games/hen_sprint/hensprint_game.h"
#include "games/poker/local_game.h"
#include "games/president/local_game.h"

namespace orv {

// The seed in hen_sprint's entry is drawn when its make runs, so two games made from one list are
// seeded separately.
GameList makeGameList() {
  GameList all;
  // archery, archery_intermediate, archery_advanced
  all.push_back(archeryGameInfo("archery", "platform.level_beginner"));
  all.push_back(archeryGameInfo("archery_intermediate", "platform.level_intermediate"));
  all.push_back(archeryGameInfo("archery_advanced", "platform.level_advanced"));
  // blackjack
  all.push_back(blackjackGameInfo());
  // hen_sprint
  all.push_back({.id = "hen_sprint",
                 .make = [] { return std::make_unique<HensprintGame>(std::random_device{}()); },
                 .category = "skill"});
  // poker
  all.push_back(pokerGameInfo());
  // president
  all.push_back(presidentGameInfo());
  // hangman
  all.push_back(hangmanGameInfo());
  return all;
}

}  // namespace orv
