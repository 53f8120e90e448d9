#include "games/cards/card.h"

#include "base/json.h"

namespace orv::blackjack {

int cardValue(Card c) {
  int rank = static_cast<int>(c.rank);
  return rank < 10 ? rank : 10;
}

int hardTotal(std::vector<Card> const& cards) {
  int sum = 0;
  for (Card c : cards) sum += cardValue(c);
  return sum;
}

bool isSoft(std::vector<Card> const& cards) {
  bool ace = false;
  for (Card c : cards) ace = ace || c.rank == 1;
  return ace && hardTotal(cards) < 12;
}

int handTotal(std::vector<Card> const& cards) { return hardTotal(cards) + (isSoft(cards) ? 10 : 0); }

bool isNatural(std::vector<Card> const& cards, bool split) {
  return !split && cards.size() == 2 && handTotal(cards) == 21;
}

bool isBust(std::vector<Card> const& cards) { return handTotal(cards) > 21; }

nlohmann::json cardJson(Card c) { return nlohmann::json::array({c.rank, c.suit}); }

std::optional<Card> cardFromJson(nlohmann::json const& j) {
  if (!j.is_array() || j.size() != 2) return std::nullopt;
  auto rank = jsonInt64(j[0]);
  auto suit = jsonInt64(j[1]);
  if (!rank || !suit || *rank < 0 || *rank > 13 || *suit < 0 || *suit > 3) return std::nullopt;
  return Card{static_cast<std::uint32_t>(*rank), static_cast<std::uint32_t>(*suit)};
}

nlohmann::json cardsJson(std::vector<Card> const& cards) {
  auto out = nlohmann::json::array();
  for (Card c : cards) out.push_back(cardJson(c));
  return out;
}

std::optional<std::vector<Card>> cardsFromJson(nlohmann::json const& j) {
  if (!j.is_array()) return std::nullopt;
  std::vector<Card> out;
  out.reserve(j.size());
  for (auto const& e : j) {
    auto c = cardFromJson(e);
    if (!c) return std::nullopt;
    out.push_back(*c);
  }
  return out;
}

}  // namespace orv::blackjack
