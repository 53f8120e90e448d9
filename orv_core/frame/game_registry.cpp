#include "frame/game_registry.h"

namespace orv {

GameList const& games() {
  static GameList const list = [] {
    GameList all;
    // One entry per game, in this order: archery, archery_intermediate,
    // archery_advanced, blackjack, hen_sprint, poker, president, hangman.
    // A game appears here once it is built.
    return all;
  }();
  return list;
}

std::vector<std::string> const& gameCategories() {
  static std::vector<std::string> const list{"skill", "cards", "casino", "puzzle", "adventure"};
  return list;
}

bool isTableMatch(std::string const& id) { return id == "poker" || id == "president" || id == "hangman"; }

}  // namespace orv
