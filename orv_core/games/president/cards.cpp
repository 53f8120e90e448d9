/*
 * Ranks and orders the cards of the game, builds the deck and supplies the random draws. Hands are
 * sorted through handBefore, which compares by power, and shuffle reorders a list such as the one
 * deck returns, using the caller's generator.
 */
#include "games/president/cards.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orv::president {

bool isJoker(Card const& card) { return card.rank == 0; }

int power(Card const& card, bool revolution) {
  if (isJoker(card)) return 100;
  int const plain = card.rank == 2 ? 13 : card.rank == 1 ? 12 : static_cast<int>(card.rank) - 2;
  // Plain powers run from 1 for a three to 13 for a two, so 14 - plain mirrors them: a three
  // becomes 13 and a king (11) becomes 3.
  return revolution ? 14 - plain : plain;
}

std::vector<Card> deck(bool withJokers) {
  std::vector<Card> cards;
  cards.reserve(54);
  for (std::uint32_t suit = 0; suit < 4; ++suit)
    for (std::uint32_t rank = 1; rank <= 13; ++rank) cards.push_back(Card{rank, suit});
  if (withJokers) {
    cards.push_back(Card{0, 0});
    cards.push_back(Card{0, 1});
  }
  return cards;
}

bool handBefore(Card const& a, Card const& b) {
  int const pa = power(a, false), pb = power(b, false);
  return pa != pb ? pa < pb : a.suit < b.suit;
}

void sortHand(std::vector<Card>& hand) { std::stable_sort(hand.begin(), hand.end(), handBefore); }

std::string botName(int n) { return "Bot " + std::to_string(n); }

double unitDraw(std::mt19937& rng) {
  // Two statements fix which output is the lower half; within one expression the order of the
  // calls would be unspecified.
  double const low = static_cast<double>(rng());
  double const high = static_cast<double>(rng());
  // The sum rounds up to 2^64 for the very largest outputs; stay below 1.
  return std::min((low + high * 4294967296.0) * 0x1p-64, std::nextafter(1.0, 0.0));
}

void shuffle(std::vector<Card>& cards, std::mt19937& rng) {
  if (cards.size() < 2) return;
  for (std::size_t i = 0; i + 1 < cards.size(); ++i) {
    std::uniform_int_distribution<std::size_t> pick(i, cards.size() - 1);
    std::swap(cards[i], cards[pick(rng)]);
  }
}

}  // namespace orv::president
