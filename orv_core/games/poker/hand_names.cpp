#include "games/poker/hand_names.h"

#include "base/lang.h"

namespace orv::poker {

namespace {

// A rank's name in one grammatical form: "single", "of", "plural", "to",
// "full" or "a" (each language file words them to fit its hand phrases).
std::string rankPhrase(Lang const& lang, char const* form, std::uint32_t rank) {
  return lang.get(std::string("poker.") + form + "_" + std::to_string(rank));
}

std::string handText(Lang const& lang, Strength const& s) {
  auto phrase = [&](char const* form, int place) { return rankPhrase(lang, form, s.ranks[place]); };
  switch (s.category) {
    case 0:
      return lang.format("poker.hand_high_card", {Arg("card", phrase("single", 0))});
    case 1:
      return lang.format("poker.hand_pair", {Arg("of", phrase("of", 0))});
    case 2:
      return lang.format("poker.hand_two_pair", {Arg("high", phrase("plural", 0)), Arg("low", phrase("plural", 1))});
    case 3:
      return lang.format("poker.hand_trips", {Arg("of", phrase("of", 0)), Arg("plural", phrase("plural", 0))});
    case 4:
      return lang.format("poker.hand_straight", {Arg("to", phrase("to", 0))});
    case 5:
      return lang.format("poker.hand_flush", {Arg("to", phrase("to", 0))});
    case 6:
      return lang.format("poker.hand_full_house", {Arg("full", phrase("full", 0)), Arg("by", phrase("plural", 1))});
    case 7:
      return lang.format("poker.hand_quads", {Arg("of", phrase("of", 0)), Arg("plural", phrase("plural", 0))});
    case 8:
      return lang.format("poker.hand_straight_flush", {Arg("to", phrase("to", 0))});
    case 9:
      return lang.get("poker.hand_royal_flush");
    default:
      return {};
  }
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
