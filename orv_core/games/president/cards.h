#pragma once
// President's view of the shared playing card: the jokers, the strength of a
// card with and without a revolution, the decks, the order of a hand, and
// the names of the bots.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "games/cards/card.h"

namespace orv::president {

using Card = blackjack::Card;

// Rank 0; a deck's two jokers are {0, 0} and {0, 1}.
bool isJoker(Card const& card);
// Three lowest, then four .. king, ace, two, joker (100). A revolution turns
// every power v but the joker's into 14 - v. Suits never count.
int power(Card const& card, bool revolution);
// Ranks 1..13 of suit 0, then suits 1, 2 and 3; the two jokers last.
std::vector<Card> deck(bool withJokers);
// The cards of a deck with its jokers: the most any list of the game holds.
inline constexpr std::size_t kDeckCards = 54;
// Power outside a revolution, then suit; hands keep this order always.
bool handBefore(Card const& a, Card const& b);
void sortHand(std::vector<Card>& hand);
// "Bot " and the number, the same in every language.
std::string botName(int n);

// Uniform in [0, 1) from two 32-bit outputs, the first the lower half.
double unitDraw(std::mt19937& rng);
// Each position from the first to the next-to-last swapped with one drawn
// from itself to the last.
void shuffle(std::vector<Card>& cards, std::mt19937& rng);

}  // namespace orv::president
