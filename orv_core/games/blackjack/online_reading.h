#pragma once
// Reading the server's blackjack messages. A message is checked whole before
// the table acts on it: every member it carries must have the kind its type
// expects (a card is [rank 1..13, suit 0..3], a list of cards an array of
// cards), and the members a type cannot do without must be there. A message
// that fails is dropped whole, so the mirror never takes half of it.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "games/cards/card.h"

namespace orv::blackjack {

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
