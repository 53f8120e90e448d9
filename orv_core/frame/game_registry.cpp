#include "frame/game_registry.h"

#include <atomic>

namespace orv {

namespace {
// The games live above the frame, so the layer that knows both (the host
// interface) hands the frame the function that lists them.
std::atomic<GameList (*)()> builder{nullptr};
}  // namespace

void useGameList(GameList (*build)()) { builder.store(build); }

GameList const& games() {
  static GameList const list = [] {
    auto* build = builder.load();
    return build ? build() : GameList{};
  }();
  return list;
}

std::vector<std::string> const& gameCategories() {
  static std::vector<std::string> const list{"skill", "cards", "casino", "puzzle", "adventure"};
  return list;
}

bool isTableMatch(std::string const& id) { return id == "poker" || id == "president" || id == "hangman"; }

}  // namespace orv
