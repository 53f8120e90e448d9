/*
 * Checks the evaluator on small hands written as text and checks the wording of hand names. The
 * helpers turn text such as "As Kd" into cards and build the expected strengths. Each sample hand
 * goes through both evaluate and evaluatePlain, so a difference between the two ways shows up as
 * well as a wrong answer. The naming test feeds its own phrase table to describe, so its expected
 * texts do not depend on the shipped wording.
 */
#include "games/poker/evaluator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/lang.h"
#include "games/poker/hand_names.h"

namespace orv::poker {
namespace {

// "As", "Td", "9h": rank then suit (s 0, h 1, d 2, c 3).
Card card(std::string const& text) {
  // The position in each string is the encoding: "Kd" finds K at 12 and d at 2, giving rank 13 and
  // suit 2. An ace is rank 1 here, though it counts 14 in strengths.
  static std::string const ranks = "A23456789TJQK", suits = "shdc";
  return Card{static_cast<std::uint32_t>(ranks.find(text[0]) + 1), static_cast<std::uint32_t>(suits.find(text[1]))};
}

// Each card takes two characters and a separator, hence the step of three. "Kh 9d" has length 5,
// so cards are read at 0 and 3. An empty text gives no cards.
std::vector<Card> cards(std::string const& text) {
  std::vector<Card> out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 3) out.push_back(card(text.substr(i, 2)));
  return out;
}

// Ranks that are not given keep the value a new Strength has, so a short list also asserts that
// the places after it are unused. The list must not be longer than the ranks array, as nothing
// checks it here.
Strength strength(std::uint32_t category, std::vector<std::uint32_t> ranks) {
  Strength s;
  s.category = category;
  for (std::size_t i = 0; i < ranks.size(); ++i) s.ranks[i] = ranks[i];
  return s;
}

TEST(PokerEvaluator, HandsOfEveryKind) {
  struct Case {
    char const* cards;
    Strength expected;
  };
  // Several hands hold more than one candidate. With aces, kings and fours paired, the fifth card
  // is whichever is higher of the spare card and a four: the queen in one case, the four over the
  // two in the next. In 5-4-3-2-A the ace counts low, so the straight is ranked by its five.
  Case const cases[] = {
      {"As Ks Qs Js Ts 2h 3d", strength(9, {14})},
      {"Ts Js Qs Ks As", strength(9, {14})},
      {"5s 4s 3s 2s As", strength(8, {5})},
      {"5s 4s 3s 2s As 6s", strength(8, {6})},
      {"9h Th Jh Qh Kh Ah 2c", strength(9, {14})},
      {"Ah 2c 3d 4s 5h", strength(4, {5})},
      {"2c 3d 4s 5h 6h", strength(4, {6})},
      {"Ah Kd Qc Js Th 9h 8h", strength(4, {14})},
      // Six of one suit: the five highest make the flush.
      {"2s 5s 7s 9s Js Ks 3h", strength(5, {13, 11, 9, 7, 5})},
      {"Kh Kd Ks 5c 5h 5d 2c", strength(6, {13, 5})},
      {"Ah Ad Ac Kh Kd Qs Qc", strength(6, {14, 13})},
      {"Ah Ad Kh Kd 4s 4c Qs", strength(2, {14, 13, 12})},
      {"Ah Ad Kh Kd 4s 4c 2s", strength(2, {14, 13, 4})},
      {"9h 9d 9s 9c 8h 8d 6s", strength(7, {9, 8})},
      // Four of a kind beats the flush the same cards hold.
      {"9h 9d 9s 9c 2h 3h 5h Jh", strength(7, {9, 11})},
      {"7h 7d 7s Kc 2h 9d 4s", strength(3, {7, 13, 9})},
      {"Qh Qd 8s 6c 3h 2d 4s", strength(1, {12, 8, 6, 4})},
      {"Ah Jd 8s 6c 3h 2d 4s", strength(0, {14, 11, 8, 6, 4})},
      {"Kh Kd", strength(1, {13})},
      {"Kh 9d", strength(0, {13, 9})},
      {"Kh", strength(0, {13})},
  };
  for (auto const& c : cases) {
    auto const hand = cards(c.cards);
    EXPECT_EQ(evaluate(hand), c.expected) << c.cards;
    EXPECT_EQ(evaluatePlain(hand), c.expected) << c.cards;
  }
  // The category sits above bit 20 and the first rank in the four bits below it, so comparing two
  // values as plain integers compares the category first and then the ranks.
  EXPECT_EQ(strength(9, {14}).value(), 9u * (1u << 20) + 14u * (1u << 16));
  // Both are straights. The one with the low ace must lose, which it would not if the ace were
  // recorded as its top card.
  EXPECT_LT(evaluate(cards("Ah 2c 3d 4s 5h")).value(), evaluate(cards("2c 3d 4s 5h 6h")).value());
}

TEST(PokerEvaluator, OrderDoesNotMatterAndOddInputGoesThePlainWay) {
  auto hand = cards("Qh Qd 8s 6c 3h 2d 4s");
  auto const expected = evaluate(hand);
  std::reverse(hand.begin(), hand.end());
  EXPECT_EQ(evaluate(hand), expected);
  // A card given twice, a card that is none, eight cards: all agree with the
  // plain count.
  std::vector<std::vector<Card>> odd = {
      cards("As As Ks Qs Js"),          cards("As As Ad Ah Ac 2c"),
      cards("2s 5s 7s 9s 9s 3h 4h"),    {Card{1, 0}, Card{0, 1}, Card{13, 2}, Card{14, 0}, Card{2, 7}},
      cards("2s 5s 7s 9s Js Ks 3h 4h"),
  };
  // No particular strength is expected for such input, just the same one from both ways.
  for (auto const& h : odd) EXPECT_EQ(evaluate(h), evaluatePlain(h));
}

// The order is suit by suit, ace to king, so a card stands at suit * 13 + rank - 1. The king of
// suit 3 is at 39 + 12 = 51.
TEST(PokerEvaluator, DeckAndHighRanks) {
  auto const d = deck();
  ASSERT_EQ(d.size(), 52u);
  EXPECT_EQ(d[0], (Card{1, 0}));
  EXPECT_EQ(d[12], (Card{13, 0}));
  EXPECT_EQ(d[13], (Card{1, 1}));
  EXPECT_EQ(d[51], (Card{13, 3}));
  EXPECT_EQ(high(1), 14);
  EXPECT_EQ(high(13), 13);
}

TEST(PokerHandNames, KickerOnlyWhenItDecides) {
  Lang lang;
  lang.english = {{"poker.hand_pair", "pair of {of}"},
                  {"poker.hand_two_pair", "{high} and {low}"},
                  {"poker.hand_straight", "straight to {to}"},
                  {"poker.hand_high_card", "{card} high"},
                  {"poker.hand_full_house", "{full} full of {by}"},
                  {"poker.hand_royal_flush", "royal"},
                  {"poker.hand_kicker", ", {card} kicker"},
                  {"poker.of_13", "kings"},
                  {"poker.plural_12", "queens"},
                  {"poker.plural_5", "fives"},
                  {"poker.plural_8", "eights"},
                  {"poker.full_6", "sixes"},
                  {"poker.to_9", "nine"},
                  {"poker.single_14", "ace"},
                  {"poker.a_4", "a four"},
                  {"poker.a_3", "a three"}};
  // The two hands share the pair, the ace and the nine, and differ in the last rank alone. That
  // rank, 4 against 3, is therefore the one named as the kicker.
  auto const kings = strength(1, {13, 14, 9, 4});
  auto const kingsLow = strength(1, {13, 14, 9, 3});
  struct Case {
    Strength hand;
    std::optional<Strength> other;
    char const* text;
  };
  Case const cases[] = {
      {kings, kingsLow, "pair of kings, a four kicker"},
      {kingsLow, kings, "pair of kings, a three kicker"},
      {kings, kings, "pair of kings"},
      {kings, std::nullopt, "pair of kings"},
      {strength(2, {12, 5, 4}), strength(2, {12, 3, 4}), "queens and fives"},
      {strength(4, {9}), strength(4, {8}), "straight to nine"},
      {strength(6, {6, 8}), strength(6, {6, 5}), "sixes full of eights"},
      {strength(0, {14, 13}), strength(0, {14, 13, 4}), "ace high"},
      {strength(9, {14}), std::nullopt, "royal"},
      {strength(12, {14}), std::nullopt, ""},
  };
  for (auto const& c : cases) {
    // A null second hand means there is nothing to compare with, so no kicker is named.
    EXPECT_EQ(describe(lang, c.hand, c.other ? &*c.other : nullptr), c.text);
  }
}

}  // namespace
}  // namespace orv::poker
