#pragma once
// The blackjack shoe: six decks dealt in order from a shuffled list. A card
// is never removed; `next` only moves on, and an exhausted shoe is refilled
// before the next card is taken, so a draw never reads past the end.

#include <cstddef>
#include <random>
#include <vector>

#include "games/cards/card.h"

namespace orv::blackjack {

struct Shoe {
  std::mt19937_64 gen;
  int decks = 6;
  std::vector<Card> cards;  // in dealing order
  std::size_t next = 0;     // index of the next card to deal

  // Every deck in suit and rank order, shuffled with `gen`; `next` back to 0.
  void refill();
  // The next card, refilling an exhausted shoe first.
  Card draw();
};

// `decks` full decks (suits 0 to 3, ranks 1 to 13 each) shuffled with `gen`.
std::vector<Card> shuffledDecks(int decks, std::mt19937_64& gen);

}  // namespace orv::blackjack
