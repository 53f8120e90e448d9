#pragma once
// Texas hold'em hand arithmetic: ace-high ranks, the unshuffled deck, the best
// five-card hand a set of cards holds, and the one number by which two hands
// compare. Free functions over plain values; nothing here keeps state.

#include <cstdint>
#include <span>
#include <vector>

#include "games/cards/card.h"
#include "games/poker/hand_lookup.h"

namespace orv::poker {

using blackjack::Card;

// An evaluated hand. Categories: 0 high card, 1 one pair, 2 two pair, 3 three
// of a kind, 4 straight, 5 flush, 6 full house, 7 four of a kind, 8 straight
// flush, 9 royal flush. `ranks` holds the ace-high ranks that decide between
// hands of one category, most significant first; unused places are 0.
struct Strength {
  std::uint32_t category = 0;
  std::uint32_t ranks[5] = {0, 0, 0, 0, 0};

  // category << 20, then ranks[0..4] as 4-bit fields from bit 16 down to
  // bit 0. Higher is better; equal values tie.
  constexpr std::uint32_t value() const {
    return (category << 20) | ((ranks[0] & 15) << 16) | ((ranks[1] & 15) << 12) | ((ranks[2] & 15) << 8) |
           ((ranks[3] & 15) << 4) | (ranks[4] & 15);
  }
  // The strength a value() stands for (every value() gives its strength back).
  static constexpr Strength fromValue(std::uint32_t v) {
    return Strength{v >> 20, {(v >> 16) & 15, (v >> 12) & 15, (v >> 8) & 15, (v >> 4) & 15, v & 15}};
  }

  friend bool operator==(Strength const&, Strength const&) = default;
};

// 14 for an ace (1), the rank itself otherwise.
int high(int rank);

// The 52 cards: suit 0 ace to king, then suits 1, 2 and 3 in the same order.
std::vector<Card> deck();

// The best five-card hand among `cards` (at least one card, order free).
// Cards whose rank is not 1..13 or whose suit is not 0..3 are ignored.
// evaluatePlain counts card by card with no tables: the definition that the
// faster evaluate is checked against, giving the same result.
Strength evaluatePlain(std::span<Card const> cards);
inline Strength evaluate(std::span<Card const> cards) {
  std::uint32_t v = detail::fastValue(cards.data(), cards.size());
  if (v == detail::kNoValue) [[unlikely]]
    v = evaluatePlain(cards).value();
  // Always through the value, so that evaluate(...).value() costs nothing
  // more than the lookup.
  return Strength::fromValue(v);
}

}  // namespace orv::poker
