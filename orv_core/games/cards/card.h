#pragma once
// The playing card every card game deals (blackjack, poker, President), and
// its blackjack values. In every JSON form a card is [rank, suit].

#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace orv::blackjack {

struct Card {
  // 1 ace, 2..10, 11 jack, 12 queen, 13 king; 0 the joker (President only).
  std::uint32_t rank;
  // 0..3; which suit each number names is told only by the phrases.
  std::uint32_t suit;
};

inline bool operator==(Card a, Card b) { return a.rank == b.rank && a.suit == b.suit; }

// The rank below 10, else 10: an ace counts 1, a joker 0.
int cardValue(Card c);
// The sum of the card values.
int hardTotal(std::vector<Card> const& cards);
// At least one ace and a hard total below 12 (one ace may count 11).
bool isSoft(std::vector<Card> const& cards);
// The hard total, plus 10 when soft.
int handTotal(std::vector<Card> const& cards);
// Two cards totalling 21 in a hand that does not come from a split.
bool isNatural(std::vector<Card> const& cards, bool split);
bool isBust(std::vector<Card> const& cards);

nlohmann::json cardJson(Card c);
// [rank, suit] with rank 0..13 and suit 0..3, else nothing.
std::optional<Card> cardFromJson(nlohmann::json const& j);
nlohmann::json cardsJson(std::vector<Card> const& cards);
// Every element must be a card; nothing when one is not or `j` is no array.
std::optional<std::vector<Card>> cardsFromJson(nlohmann::json const& j);

}  // namespace orv::blackjack
