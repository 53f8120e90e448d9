#pragma once
// The computer players: functions over the engine, not objects. A bot owns
// only its temperament; when it is to act, decide() picks its move from the
// hole cards' Chen score before the flop and from a Monte-Carlo estimate of
// its share of the pot afterwards. Every move decide() returns is one the
// engine accepts.

#include <nlohmann/json.hpp>
#include <random>
#include <span>

#include "games/poker/evaluator.h"
#include "games/poker/game.h"

namespace orv::poker {

struct Character {
  // Scales the Chen score and the largest pre-flop call with a playable hand.
  double looseness = 1.0;
  // Scales how often the bot raises and the size of its post-flop bets.
  double aggression = 1.0;
  // Weight of bets and raises made with a weak hand.
  double bluff = 0.12;

  // Looseness and aggression in [0.7, 1.3), bluff in [0.05, 0.2), drawn in
  // that order.
  static Character random(std::mt19937& rng);
  nlohmann::json save() const;
  // Members read with their defaults; values taken as they stand. Anything
  // but an object gives the defaults.
  static Character load(nlohmann::json const& j);

  friend bool operator==(Character const&, Character const&) = default;
};

// The Chen score of the first two cards; 0 with fewer than two.
double chen(std::span<Card const> cards);

// The expected share of the pot the hole cards win at showdown against
// `opponents` random hands, the board (0 to 5 cards) completed at random,
// over `trials` (at least 1) deals.
double equity(std::span<Card const> hole, std::span<Card const> board, int opponents, int trials, std::mt19937& rng);

// The move of `seat`, the seat to act while a betting round runs.
Move decide(Game const& game, int seat, Character const& character, std::mt19937& rng);

}  // namespace orv::poker
