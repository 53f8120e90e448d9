/*
 * Decides whether a JSON message may be acted on, and turns JSON pairs into cards. messageProblem
 * looks up the shape of the message's type in shapes() and hands both to check, which walks the
 * shape's fields and calls fits on those present; fits calls check again for the objects inside a
 * list. A problem travels back up as text, and empty text means none was found. Members that a
 * shape does not name are passed over. The cardAt and cardsAt readers report no errors, so they
 * belong after a message has passed.
 */
#include "games/blackjack/online_reading.h"

#include <map>
#include <string_view>

#include "base/json.h"

namespace orv::blackjack {

namespace {

enum class Kind { Text, Integer, Flag, Card, Cards, Names, Objects };

// shapes() fills these members by position, so a new one belongs at the end, with a default. A
// field left at two values is optional and has no length limit.
struct Field {
  char const* key;
  Kind kind;
  bool required = false;
  std::vector<Field> entries = {};  // the members of each object of Objects
  std::size_t most = 0;             // the longest a list may be; 0: any
};

// What a table of this game can hold: a message past it is no game.
// Each seat gets two cards at the deal.
constexpr std::size_t kDealCards = 2;
constexpr std::size_t kHandCards = kMostCardsInHand;
constexpr std::size_t kHands = kMostHands;
// Limits the lists of players and balances; with kHands it also limits the items of bj_result, 64
// * 8 = 512.
constexpr std::size_t kSeats = 64;

using Shape = std::vector<Field>;

// The words complete "<member> is ...", as in "players is no list of names".
char const* kindName(Kind kind) {
  switch (kind) {
    case Kind::Text:
      return "no text";
    case Kind::Integer:
      return "no number";
    case Kind::Flag:
      return "no true or false";
    case Kind::Card:
      return "no card";
    case Kind::Cards:
      return "no list of cards";
    case Kind::Names:
      return "no list of names";
    case Kind::Objects:
      return "no list of objects";
  }
  return "";
}

// Declared ahead because fits and check call each other. The recursion goes only as deep as the
// shape's own entries, not as deep as the message.
std::string check(nlohmann::json const& m, Shape const& shape, std::string const& where);

bool fits(nlohmann::json const& v, Field const& field, std::string const& where, std::string& problem) {
  // Runs before the kind is looked at, so an overlong list is turned away without reading its
  // elements: 65 players give "players holds 65, more than 64".
  if (field.most != 0 && v.is_array() && v.size() > field.most) {
    problem = where + field.key + " holds " + std::to_string(v.size()) + ", more than " + std::to_string(field.most);
    return false;
  }
  switch (field.kind) {
    case Kind::Text:
      return v.is_string();
    case Kind::Integer:
      return v.is_number();
    case Kind::Flag:
      return v.is_boolean();
    case Kind::Card:
      return readCard(v).has_value();
    case Kind::Cards:
      return readCards(v).has_value();
    case Kind::Names:
      if (!v.is_array()) return false;
      for (auto const& name : v)
        if (!name.is_string()) return false;
      return true;
    case Kind::Objects:
      if (!v.is_array()) return false;
      for (std::size_t i = 0; i < v.size(); ++i) {
        // The path grows with each level: a bad card list in the second player of bj_deal is
        // reported as "players[1].cards is no list of cards".
        std::string const at = where + field.key + "[" + std::to_string(i) + "]";
        if (!v[i].is_object()) {
          problem = at + " is no object";
          return false;
        }
        problem = check(v[i], field.entries, at + ".");
        if (!problem.empty()) return false;
      }
      return true;
  }
  return false;
}

std::string check(nlohmann::json const& m, Shape const& shape, std::string const& where) {
  for (auto const& field : shape) {
    auto const* v = jsonMember(m, field.key);
    // Null counts as missing. An empty list does not, so a required list may still arrive with no
    // entries.
    if (!v || v->is_null()) {
      if (field.required) return where + field.key + " is missing";
      continue;
    }
    std::string problem;
    // fits fills in problem only when it knows more than a wrong kind; otherwise the text is built
    // from the field's kind.
    if (!fits(*v, field, where, problem))
      return problem.empty() ? where + field.key + " is " + kindName(field.kind) : problem;
  }
  return {};
}

std::map<std::string_view, Shape> const& shapes() {
  using K = Kind;
  // Built once, on the first call. The string_view keys point at literals, which last as long as
  // the program; a key made from a temporary string would dangle.
  static std::map<std::string_view, Shape> const all = {
      {"bj_balance", {{"balance", K::Integer}}},
      {"bj_gift", {{"n", K::Integer}}},
      {"bj_round",
       {{"hand", K::Integer},
        {"players", K::Names, true, {}, kSeats},
        {"balances", K::Objects, false, {{"player", K::Text}, {"balance", K::Integer}}, kSeats}}},
      {"bj_bet", {{"amount", K::Integer}, {"balance", K::Integer}}},
      {"bj_countdown", {{"seconds", K::Integer}}},
      {"bj_deal",
       {{"hand", K::Integer},
        {"players",
         K::Objects,
         true,
         {{"player", K::Text}, {"cards", K::Cards, true, {}, kDealCards}, {"bet", K::Integer}},
         kSeats},
        {"dealer", K::Card, true}}},
      {"bj_insurance", {{"seconds", K::Integer}}},
      {"bj_insured", {{"yes", K::Flag}, {"even_money", K::Flag}}},
      {"bj_peek", {{"blackjack", K::Flag}, {"hole", K::Card}}},
      {"bj_turn",
       {{"seconds", K::Integer}, {"hand", K::Integer}, {"again", K::Flag}, {"cards", K::Cards, false, {}, kHandCards}, {"hands", K::Integer}}},
      {"bj_card", {{"hand", K::Integer}, {"card", K::Card, true}}},
      {"bj_act", {{"act", K::Text}, {"hand", K::Integer}, {"bet", K::Integer}}},
      {"bj_split", {{"hand", K::Integer}, {"aces", K::Flag}}},
      {"bj_dealer", {{"hole", K::Card}}},
      {"bj_dealer_card", {{"card", K::Card, true}}},
      {"bj_result",
       {{"dealer", K::Cards, true, {}, kHandCards},
        {"items",
         K::Objects,
         false,
         {{"player", K::Text}, {"hand", K::Integer}, {"outcome", K::Text}, {"net", K::Integer}, {"bust", K::Flag}},
         kSeats * kHands},
        {"balances", K::Objects, false, {{"player", K::Text}, {"balance", K::Integer}}, kSeats}}},
      {"bj_state",
       {{"players",
         K::Objects,
         true,
         {{"player", K::Text},
          {"bet", K::Integer},
          {"balance", K::Integer},
          {"hands", K::Objects, false, {{"cards", K::Cards, true, {}, kHandCards}}, kHands}},
         kSeats},
        {"dealer", K::Cards, true, {}, kHandCards},
        {"phase", K::Text},
        {"current", K::Text},
        {"hand", K::Integer}}},
      {"bj_place", {{"score", K::Integer}, {"best", K::Integer}, {"week", K::Integer}, {"all", K::Integer}}},
  };
  return all;
}

}  // namespace

std::optional<Card> readCard(nlohmann::json const& value) {
  if (!value.is_array() || value.size() != 2) return std::nullopt;
  auto const rank = jsonInt64(value[0]);
  auto const suit = jsonInt64(value[1]);
  // The range is tested on the signed 64-bit values, before the casts, so a negative or huge
  // number cannot wrap into a valid card. [13, 3] passes; [0, 2] and [14, 0] do not.
  if (!rank || !suit || *rank < 1 || *rank > 13 || *suit < 0 || *suit > 3) return std::nullopt;
  return Card{static_cast<std::uint32_t>(*rank), static_cast<std::uint32_t>(*suit)};
}

std::optional<std::vector<Card>> readCards(nlohmann::json const& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<Card> out;
  out.reserve(value.size());
  for (auto const& item : value) {
    auto const c = readCard(item);
    if (!c) return std::nullopt;
    out.push_back(*c);
  }
  return out;
}

Card cardAt(nlohmann::json const& m, char const* key) {
  auto const* v = jsonMember(m, key);
  auto const c = v ? readCard(*v) : std::nullopt;
  // A missing or unreadable member gives rank 1, suit 0, which is also a valid card. A caller that
  // must tell the two apart has to look for the member first.
  return c.value_or(Card{1, 0});
}

std::vector<Card> cardsAt(nlohmann::json const& m, char const* key) {
  auto const* v = jsonMember(m, key);
  auto c = v ? readCards(*v) : std::nullopt;
  return c ? std::move(*c) : std::vector<Card>{};
}

// The optional "player" is checked for every type, before the lookup, so a type without a shape
// still has that member tested. The rules that depend on another member come last, when the kinds
// of the shape's members are settled.
std::string messageProblem(std::string const& type, nlohmann::json const& m) {
  if (!m.is_object()) return "the message is no object";
  if (std::string problem = check(m, {{"player", Kind::Text}}, ""); !problem.empty()) return problem;
  auto const found = shapes().find(type);
  if (found == shapes().end()) return {};
  if (std::string problem = check(m, found->second, ""); !problem.empty()) return problem;
  // Members that only some messages of a type need.
  auto const absent = [&m](char const* key) {
    auto const* v = jsonMember(m, key);
    return !v || v->is_null();
  };
  // A missing "again" reads as false, so the cards may be left out only when the flag is there and
  // true.
  if (type == "bj_turn" && !jsonFlag(m, "again", false) && absent("cards")) return "cards is missing";
  if (type == "bj_peek" && jsonFlag(m, "blackjack", false) && absent("hole")) return "hole is missing";
  // "hands" is a list of card lists, which no Kind describes, so it is checked by hand here,
  // length limit included: 22 cards in a hand pass, 23 do not.
  if (type == "bj_split") {
    // Hands of another shape leave the seat's hands as they are; cards that
    // are no cards spoil the message.
    auto const* hands = jsonMember(m, "hands");
    if (hands && hands->is_array() && hands->size() == 2)
      for (auto const& hand : *hands) {
        if (!readCards(hand)) return "hands holds no list of cards";
        if (hand.size() > kHandCards) return "hands holds a hand of " + std::to_string(hand.size()) + " cards";
      }
  }
  return {};
}

}  // namespace orv::blackjack
