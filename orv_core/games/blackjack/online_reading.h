#pragma once
// Reading the server's blackjack messages. A message is checked whole before
// the table acts on it: every member it carries must have the kind its type
// expects (a card is [rank 1..13, suit 0..3], a list of cards an array of
// cards), no list may be longer than a table can hold (two cards each at the
// deal, kMostCardsInHand in a hand, kMostHands a seat, 64 seats), and the
// members a type cannot do without must be there. A message
// that fails is dropped whole, so the mirror never takes half of it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "games/cards/card.h"

namespace orv::blackjack {

// The most cards one hand can hold: six decks hold 24 aces, and a hand of
// aces alone reaches 21 with its 21st card; the next one ends it.
inline constexpr std::size_t kMostCardsInHand = 22;
// The most hands a seat can play (a pair split again and again).
inline constexpr std::size_t kMostHands = 8;

// A card of the blackjack deck; nothing for anything else.
std::optional<Card> readCard(nlohmann::json const& value);
// Every element a card; nothing when one is not, or for no array.
std::optional<std::vector<Card>> readCards(nlohmann::json const& value);
// Member `key`, known to be a card or a list of cards (checked beforehand);
// a missing member reads as no card.
Card cardAt(nlohmann::json const& m, char const* key);
std::vector<Card> cardsAt(nlohmann::json const& m, char const* key);

// What is wrong with message `m` of type `type` ("cards of players[1] are no
// list of cards"), or empty when the table may act on it. Types the table
// does not know only need a well-formed "player".
std::string messageProblem(std::string const& type, nlohmann::json const& m);

}  // namespace orv::blackjack
