#pragma once
// The spoken forms every blackjack text is built from: a card's name, a list
// of cards and a hand's total, in the current language.

#include <string>
#include <vector>

#include "games/cards/card.h"

namespace orv {
struct Lang;
}

namespace orv::blackjack {

// "blackjack.card" with the rank's and the suit's names.
std::string cardName(Lang const& lang, Card c);
// The names in order, joined by ", "; empty for no cards.
std::string cardList(Lang const& lang, std::vector<Card> const& cards);
// Two cards making 21 outside a split are a blackjack (the dealer's too);
// else the total, soft or hard; over 21 a bust, except for the dealer,
// whose bust the settlement announces.
std::string totalText(Lang const& lang, std::vector<Card> const& cards, bool dealer, bool split);

}  // namespace orv::blackjack
