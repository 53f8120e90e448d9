#pragma once
// The options of a President table. The options menu edits their JSON, the
// local table starts a game with them, and the game server sends them in its
// view of the table.

#include <cstdint>

#include <nlohmann/json.hpp>

namespace orv::president {

struct Settings {
  // When a trick ends: 0 after one turn each, 1 when all but the top player
  // pass in a row, 2 when all but the top player have passed once.
  std::int32_t trick = 0;
  // Who leads the first round: 0 the winner of a card draw, 1 the holder of
  // the three of suit 2.
  std::int32_t first = 0;
  // Four cards of one rank turn the order round.
  bool revolution = false;
  // Seconds a person may think before the table moves for them; 0 no limit.
  std::int32_t think_seconds = 0;

  nlohmann::json save() const;
  // Every field from its key, its default when missing or of another kind;
  // trick clamped to 0..2, first 1 for anything above 0, think time at least 0.
  void load(nlohmann::json const& j);
};

}  // namespace orv::president
