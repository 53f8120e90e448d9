#include "games/poker/hand_names.h"

#include "base/lang.h"

namespace orv::poker {

namespace {

// A rank's name in one grammatical form: "single", "of", "plural", "to",
// "full" or "a" (each language file words them to fit its hand phrases).
std::string rankPhrase(Lang const& lang, char const* form, std::uint32_t rank) {
  return lang.get(std::string("poker.") + form + "_" + std::to_string(rank));
}

// A category's phrase and the ranks it names: each fills the placeholder
// `arg` with the rank at `place` in the grammatical `form`.
struct RankSlot {
  char const* arg = nullptr;
  char const* form = nullptr;
  int place = 0;
};

struct HandPhrase {
  char const* key;
  RankSlot first;
  RankSlot second;  // none when arg is null
};

// Categories 0 to 8; the royal flush (9) names no rank.
constexpr HandPhrase kHands[] = {
    {"poker.hand_high_card", {"card", "single", 0}, {}},
    {"poker.hand_pair", {"of", "of", 0}, {}},
    {"poker.hand_two_pair", {"high", "plural", 0}, {"low", "plural", 1}},
    {"poker.hand_trips", {"of", "of", 0}, {"plural", "plural", 0}},
    {"poker.hand_straight", {"to", "to", 0}, {}},
    {"poker.hand_flush", {"to", "to", 0}, {}},
    {"poker.hand_full_house", {"full", "full", 0}, {"by", "plural", 1}},
    {"poker.hand_quads", {"of", "of", 0}, {"plural", "plural", 0}},
    {"poker.hand_straight_flush", {"to", "to", 0}, {}},
};

std::string handText(Lang const& lang, Strength const& s) {
  if (s.category == 9) return lang.get("poker.hand_royal_flush");
  if (s.category > 9) return {};
  HandPhrase const& hand = kHands[s.category];
  auto arg = [&](RankSlot const& slot) { return Arg(slot.arg, rankPhrase(lang, slot.form, s.ranks[slot.place])); };
  if (!hand.second.arg) return lang.format(hand.key, {arg(hand.first)});
  return lang.format(hand.key, {arg(hand.first), arg(hand.second)});
}

}  // namespace

std::string describe(Lang const& lang, Strength const& strength, Strength const* other) {
  std::string text = handText(lang, strength);
  if (!other || other->category != strength.category) return text;
  std::uint32_t const c = strength.category;
  // Straights, full houses and straight flushes have no kickers.
  if (c == 4 || c == 6 || c == 8 || c == 9) return text;
  int const main = c == 2 ? 2 : 1;
  for (int i = 0; i < main; ++i)
    if (strength.ranks[i] != other->ranks[i]) return text;
  for (int i = main; i < 5; ++i) {
    if (strength.ranks[i] != 0 && strength.ranks[i] != other->ranks[i])
      return text + lang.format("poker.hand_kicker", {Arg("card", rankPhrase(lang, "a", strength.ranks[i]))});
  }
  return text;
}

}  // namespace orv::poker
