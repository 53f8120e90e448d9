/*
 * Checks the words made for cards: totalText() for a hand's total, cardName() for one card and
 * cardList() for several. Expected totals are built from the same phrase resources, so those cases
 * fix which phrase and number are chosen rather than its wording. Card names are compared with
 * literal English and French text, which ties rank and suit numbers to the words.
 */
#include "games/cards/card_names.h"

#include <gtest/gtest.h>

#include "table_fixture.h"

namespace orv::blackjack {
namespace {

using CardNames = test::BlackjackTest;

Card const kAce{1, 3}, kKing{13, 0}, kSix{6, 1}, kTen{10, 0}, kFive{5, 2}, kNine{9, 1}, kQueen{12, 2};

TEST_F(CardNames, TotalsSayBlackjackSoftHardAndBust) {
  struct Case {
    std::vector<Card> cards;
    bool dealer, split;
    char const* key;  // the phrase, with n = the total unless it is the blackjack phrase
    int n;  // -1: no number
  };
  // An ace counts 11 while the hand stays within 21, which makes the total soft: ace and six are a
  // soft 17, but a ten more would make 27, so the ace drops to 1 and 17 is plain. After a split,
  // ace and king are a soft 21 and no blackjack. The dealer's 25 is told as a plain total, the
  // player's as a bust.
  std::vector<Case> const cases = {
      {{kAce, kKing}, false, false, "blackjack.total_blackjack", -1},
      {{kAce, kKing}, true, false, "blackjack.total_blackjack", -1},
      {{kAce, kKing}, false, true, "blackjack.total_soft", 21},
      {{kAce, kSix}, false, false, "blackjack.total_soft", 17},
      {{kAce, kSix, kTen}, false, false, "blackjack.total", 17},
      {{kAce, Card{1, 0}}, false, false, "blackjack.total_soft", 12},
      {{kAce, Card{1, 0}, kNine}, false, false, "blackjack.total_soft", 21},
      {{kAce, kFive, kFive}, false, false, "blackjack.total_soft", 21},
      {{kKing, kQueen, kFive}, false, false, "blackjack.total_bust", 25},
      {{kKing, kQueen, kFive}, true, false, "blackjack.total", 25},
      {{}, false, false, "blackjack.total", 0},
  };
  for (auto const& c : cases) {
    std::string const expected = c.n < 0 ? lang.get(c.key) : phrase(c.key, {Arg("n", c.n)});
    EXPECT_EQ(totalText(lang, c.cards, c.dealer, c.split), expected) << c.key << " " << c.n;
  }
}

TEST_F(CardNames, NamesAndListsFollowThePhrases) {
  EXPECT_EQ(cardName(lang, Card{12, 3}), "Queen of spades");
  EXPECT_EQ(cardName(lang, Card{1, 0}), "Ace of hearts");
  EXPECT_EQ(cardList(lang, {kTen, kAce}), cardName(lang, kTen) + ", " + cardName(lang, kAce));
  EXPECT_EQ(cardList(lang, {kSix}), cardName(lang, kSix));
  EXPECT_EQ(cardList(lang, {}), "");
  // Every suit the resources name: 0 hearts, 1 diamonds, 2 clubs, 3 spades.
  lang.load("fr");
  EXPECT_EQ(cardName(lang, Card{13, 2}), "Roi de trèfle");
  EXPECT_EQ(cardName(lang, Card{7, 1}), "7 de carreau");
}

}  // namespace
}  // namespace orv::blackjack
