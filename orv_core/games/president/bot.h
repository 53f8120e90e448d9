#pragma once
// The computer players of a local President table. Each bot has a
// temperament made when it is seated and kept with the saved table, so it
// plays alike when the table is reopened; `decide` only reads the game and
// draws from the table's generator.

#include <random>
#include <vector>

#include <nlohmann/json.hpp>

#include "games/president/cards.h"
#include "games/president/engine.h"

namespace orv::president {

struct Character {
  // Willingness to spend high cards and jokers early; new bots 0.7 to 1.3.
  double boldness = 1.0;

  static Character random(std::mt19937& rng);
  nlohmann::json save() const;
  // Boldness from "boldness"; 1.0 when missing, not a number, or `j` is not
  // an object.
  static Character load(nlohmann::json const& j);
};

// The cards the seat plays, in hand order, or nothing to pass. Every set it
// returns is one Game::canPlay accepts for the seat.
std::vector<Card> decide(Game const& game, int seat, Character const& who, std::mt19937& rng);

}  // namespace orv::president
