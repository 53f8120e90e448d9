#include "games/cards/card_names.h"

#include "base/lang.h"

namespace orv::blackjack {

std::string cardName(Lang const& lang, Card c) {
  return lang.format("blackjack.card", {Arg("rank", lang.get("blackjack.rank_" + std::to_string(c.rank))),
                                        Arg("suit", lang.get("blackjack.suit_" + std::to_string(c.suit)))});
}

std::string cardList(Lang const& lang, std::vector<Card> const& cards) {
  std::string text;
  for (Card c : cards) {
    if (!text.empty()) text += ", ";
    text += cardName(lang, c);
  }
  return text;
}

std::string totalText(Lang const& lang, std::vector<Card> const& cards, bool dealer, bool split) {
  if (isNatural(cards, split)) return lang.get("blackjack.total_blackjack");
  int const total = handTotal(cards);
  char const* key = "blackjack.total";
  if (total <= 21) {
    if (isSoft(cards)) key = "blackjack.total_soft";
  } else if (!dealer) {
    key = "blackjack.total_bust";
  }
  return lang.format(key, {Arg("n", total)});
}

}  // namespace orv::blackjack
