#include "games/blackjack/shoe.h"

#include <utility>

namespace orv::blackjack {

std::vector<Card> shuffledDecks(int decks, std::mt19937_64& gen) {
  std::vector<Card> cards;
  cards.reserve(static_cast<std::size_t>(decks > 0 ? decks : 0) * 52);
  for (int d = 0; d < decks; ++d)
    for (std::uint32_t suit = 0; suit < 4; ++suit)
      for (std::uint32_t rank = 1; rank <= 13; ++rank) cards.push_back(Card{rank, suit});
  // Each position takes a card chosen uniformly among itself and those after it.
  for (std::size_t i = 0; i + 1 < cards.size(); ++i) {
    std::size_t const j = std::uniform_int_distribution<std::size_t>(0, cards.size() - 1 - i)(gen);
    if (j != 0) std::swap(cards[i], cards[i + j]);
  }
  return cards;
}

void Shoe::refill() {
  cards = shuffledDecks(decks, gen);
  next = 0;
}

Card Shoe::draw() {
  if (next >= cards.size()) refill();
  // Even a shoe of no decks at all yields a card rather than reading past the end.
  if (cards.empty()) return Card{1, 0};
  return cards[next++];
}

}  // namespace orv::blackjack
