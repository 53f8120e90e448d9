// The pure rules of the table: outcomes and payouts, the bots' strategy and
// play, the chip sounds of a stake.

#include <gtest/gtest.h>

#include "games/blackjack/bet_sound.h"
#include "games/blackjack/bot_play.h"
#include "games/blackjack/dealer.h"
#include "games/blackjack/rules.h"
#include "games/blackjack/shoe.h"

namespace orv::blackjack {
namespace {

// The suit follows from the rank, so two calls with the same rank give equal cards. That lets a
// test compare a drawn card with ofRank(2) without knowing its suit.
Card ofRank(int rank) { return Card{static_cast<std::uint32_t>(rank), static_cast<std::uint32_t>(rank % 4)}; }
std::vector<Card> hand(std::initializer_list<int> ranks) {
  std::vector<Card> out;
  for (int r : ranks) out.push_back(ofRank(r));
  return out;
}

// Each row is judged from the player's side. A natural is an ace and a ten-valued card in two
// cards, so ace and king beats the dealer's 10, 2, 9 although both count 21, and 10, 9 loses to
// the dealer's ace and queen.
TEST(Rules, OutcomesAgainstTheDealer) {
  struct Case {
    std::vector<Card> mine, dealer;
    bool split;
    Outcome expected;
  };
  std::vector<Case> const cases = {
      {hand({1, 13}), hand({10, 9}), false, Outcome::Blackjack},
      {hand({1, 13}), hand({1, 12}), false, Outcome::Push},
      {hand({10, 9}), hand({1, 12}), false, Outcome::Lose},
      {hand({1, 13}), hand({10, 2, 9}), false, Outcome::Blackjack},
      // From a split, ace and ten is a plain 21.
      {hand({1, 13}), hand({10, 6, 9}), true, Outcome::Win},
      {hand({1, 13}), hand({10, 1}), true, Outcome::Lose},
      {hand({10, 6, 8}), hand({10, 6, 9}), false, Outcome::Lose},  // both bust: the player loses
      {hand({10, 7}), hand({10, 6, 9}), false, Outcome::Win},
      {hand({10, 7}), hand({1, 6}), false, Outcome::Push},  // soft 17 counts 17
      {hand({10, 6}), hand({10, 7}), false, Outcome::Lose},
      {hand({10, 9}), hand({10, 8}), false, Outcome::Win},
  };
  for (auto const& k : cases) EXPECT_EQ(handOutcome(k.mine, k.dealer, k.split), k.expected);
}

// The payout is the whole amount put back on the balance, stake included, because the stake was
// taken when the bet was made. A natural on 25 gives 25 + 37 = 62, the 37.5 cut to 37; a push
// returns the 20 and a loss adds 0.
TEST(Rules, PayoutsRoundTheThreeToTwoDown) {
  struct Case {
    Outcome outcome;
    long long stake, added;
  };
  std::vector<Case> const cases = {
      {Outcome::Blackjack, 25, 62}, {Outcome::Blackjack, 15, 37}, {Outcome::Blackjack, 10, 25},
      {Outcome::Win, 20, 40},       {Outcome::Push, 20, 20},      {Outcome::Lose, 20, 0},
  };
  for (auto const& k : cases) EXPECT_EQ(payout(k.outcome, k.stake), k.added) << k.stake;
  // The dealer draws on a hard 16 and stands on 17, also when the 17 is an ace and a six.
  EXPECT_TRUE(dealerDraws(hand({10, 6})));
  EXPECT_FALSE(dealerDraws(hand({1, 6})));
  EXPECT_FALSE(dealerDraws(hand({10, 7})));
}

// The three flags tell the strategy which moves are open, and the same cards can change their
// answer with them: ace and seven against a 4 doubles when it may and stands when it may not. 10,
// 6 against a 10 turns from surrender into a hit in the same way.
TEST(BotStrategy, ChartCells) {
  constexpr auto H = Move::Hit, S = Move::Stand, D = Move::Double, P = Move::Split, R = Move::Surrender;
  struct Case {
    std::vector<Card> cards;
    int up;  // rank of the up card
    bool canDouble, canSplit, canSurrender;
    Move expected;
  };
  std::vector<Case> const cases = {
      // Pairs.
      {hand({1, 1}), 10, true, true, false, P},
      {hand({8, 8}), 1, true, true, true, P},
      {hand({9, 9}), 7, true, true, true, S},
      {hand({9, 9}), 10, true, true, true, S},
      {hand({9, 9}), 8, true, true, true, P},
      {hand({4, 4}), 5, true, true, true, P},
      {hand({4, 4}), 4, true, true, true, H},
      {hand({2, 2}), 7, true, true, true, P},
      {hand({2, 2}), 8, true, true, true, H},
      {hand({6, 6}), 7, true, true, true, H},
      {hand({5, 5}), 9, true, true, true, D},  // fives are a hard 10
      {hand({10, 13}), 6, true, true, true, S},  // tens are never split
      {hand({8, 8}), 10, false, false, true, R},  // too poor to split: a hard 16
      {hand({8, 8}), 10, false, false, false, H},
      // Soft hands.
      {hand({1, 7}), 4, true, false, true, D},
      {hand({1, 7}), 4, false, false, true, S},
      {hand({1, 7}), 9, true, false, true, H},
      {hand({1, 7}), 2, true, false, true, S},
      {hand({1, 6}), 2, true, false, true, H},
      {hand({1, 6}), 3, true, false, true, D},
      {hand({1, 4}), 4, true, false, true, D},
      {hand({1, 2}), 4, true, false, true, H},
      {hand({1, 2}), 5, true, false, true, D},
      {hand({1, 8}), 6, true, false, true, S},
      {hand({1, 2, 3}), 5, false, false, false, H},  // soft 16, three cards
      // Surrender, only on a hard 15 or 16.
      {hand({10, 6}), 9, true, false, true, R},
      {hand({10, 6}), 1, true, false, true, R},
      {hand({10, 5}), 10, true, false, true, R},
      {hand({10, 5}), 9, true, false, true, H},
      {hand({10, 6}), 10, true, false, false, H},
      // Hard hands.
      {hand({10, 2}), 3, true, false, true, H},
      {hand({10, 2}), 4, true, false, true, S},
      {hand({10, 3}), 6, true, false, true, S},
      {hand({10, 3}), 7, true, false, true, H},
      {hand({6, 5}), 1, true, false, true, D},
      {hand({6, 5}), 1, false, false, true, H},
      {hand({6, 4}), 10, true, false, true, H},
      {hand({6, 4}), 9, true, false, true, D},
      {hand({5, 4}), 3, true, false, true, D},
      {hand({5, 4}), 2, true, false, true, H},
      {hand({5, 3}), 6, true, false, true, H},
      {hand({10, 7}), 1, true, false, true, S},
  };
  for (auto const& k : cases) {
    EXPECT_EQ(botMove(k.cards, ofRank(k.up), k.canDouble, k.canSplit, k.canSurrender), k.expected)
        << k.cards[0].rank << "," << k.cards[1].rank << " against " << k.up;
  }
}

// A shoe that deals `ranks` first, then sevens.
Shoe stacked(std::initializer_list<int> ranks) {
  // The forty sevens behind the chosen ranks keep any further draw predictable and keep a short
  // list from running into the refill, which would bring in random cards.
  Shoe shoe;
  shoe.cards = hand(ranks);
  for (int i = 0; i < 40; ++i) shoe.cards.push_back(ofRank(7));
  return shoe;
}

// Both aces are dealt another ace, so each new hand is a pair again; the single recorded move
// shows that neither was split or hit. The first stake is already off the balance before the call,
// so only the second one is taken: 100 - 10 = 90.
TEST(BotPlay, SplitAcesTakeOneCardEachAndNeverSplitAgain) {
  Shoe shoe = stacked({1, 1});
  std::vector<BotHand> hands{{hand({1, 1}), 10}};
  long long balance = 100;
  std::vector<Move> moves;
  playBotHands(hands, balance, shoe, ofRank(6), [&](BotStep const& s) { moves.push_back(s.move); });
  EXPECT_EQ(moves, std::vector<Move>{Move::Split});
  ASSERT_EQ(hands.size(), 2u);
  for (auto const& h : hands) {
    EXPECT_EQ(h.cards.size(), 2u);
    EXPECT_TRUE(h.split && h.splitAces);
  }
  EXPECT_EQ(balance, 90);
}

TEST(BotPlay, FourHandsAtMostThenThePairPlaysByItsTotal) {
  // Eights against a 6: split, split, split, then 8,8 stands on 16.
  Shoe shoe = stacked({8, 8, 8, 8, 8, 8, 10, 10});
  // Four hands of two cards are eight cards, two held at the start and six drawn, so the six
  // eights of the shoe are used up and the tens behind them stay undealt.
  std::vector<BotHand> hands{{hand({8, 8}), 10}};
  long long balance = 1000;
  playBotHands(hands, balance, shoe, ofRank(6), nullptr);
  EXPECT_EQ(hands.size(), 4u);
  // Each of the three splits puts down another stake of 10: 1000 - 30 = 970.
  EXPECT_EQ(balance, 970);
  for (auto const& h : hands) EXPECT_LE(handTotal(h.cards), 21);
}

// The balance of 20 just covers the second stake and ends at 0. The hand stops at 6 + 5 + 2 = 13,
// where a hit would still be possible, so a second step in the list would mean the double did not
// close the hand.
TEST(BotPlay, DoublesOnceAndStopsEvenBelowTwentyOne) {
  Shoe shoe = stacked({2});
  std::vector<BotHand> hands{{hand({6, 5}), 20}};
  long long balance = 20;
  std::vector<BotStep> steps;
  playBotHands(hands, balance, shoe, ofRank(9), [&](BotStep const& s) { steps.push_back(s); });
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].move, Move::Double);
  EXPECT_EQ(steps[0].card, ofRank(2));
  EXPECT_EQ(hands[0].stake, 40);
  EXPECT_EQ(balance, 0);
  EXPECT_EQ(handTotal(hands[0].cards), 13);
}

// Half of 15 is 7.5 and 7 comes back. The shoe's position stays at 0 because a surrender takes no
// card.
TEST(BotPlay, SurrenderReturnsHalfRoundedDown) {
  Shoe shoe = stacked({});
  std::vector<BotHand> hands{{hand({10, 6}), 15}};
  long long balance = 0;  // too poor to double, free to surrender
  playBotHands(hands, balance, shoe, ofRank(10), nullptr);
  EXPECT_TRUE(hands[0].surrendered);
  EXPECT_EQ(balance, 7);
  EXPECT_EQ(shoe.next, 0u);
}

TEST(Shoe, SixFullDecksShuffledAndRefilledWhenEmpty) {
  Shoe shoe;
  shoe.gen.seed(freshSeed());
  shoe.refill();
  ASSERT_EQ(shoe.cards.size(), 312u);
  std::vector<int> count(52, 0);
  // Ranks run from 1 to 13 and suits from 0 to 3, so the index covers 0 to 51 with one cell for
  // each card: rank 13 of suit 3 lands on 12 * 4 + 3 = 51.
  for (Card k : shoe.cards) ++count[(k.rank - 1) * 4 + k.suit];
  for (int n : count) EXPECT_EQ(n, 6);
  // 312 is one past the last card, the position at which nothing is left to draw.
  shoe.next = 312;
  shoe.draw();
  EXPECT_EQ(shoe.next, 1u) << "an exhausted shoe is refilled before the draw";
}

// The chips column counts the single chip sounds alone. From 200 on, one heap sound follows them,
// so 199 gives 8 sounds and 200 gives 9, the last being the heap.
TEST(BetSound, ChipsPerStake) {
  std::mt19937 gen(freshSeed());
  struct Case {
    long long amount;
    std::size_t chips;
    bool heap;
  };
  for (auto const& k : std::vector<Case>{{10, 1, false}, {25, 2, false}, {199, 8, false}, {200, 8, true}}) {
    auto const sounds = chipSounds(k.amount, gen);
    ASSERT_EQ(sounds.size(), k.chips + (k.heap ? 1 : 0)) << k.amount;
    // Starting below zero lets the first chip have a delay of 0, while each later one must start
    // strictly after the one before.
    double previous = -1;
    for (std::size_t i = 0; i < k.chips; ++i) {
      EXPECT_TRUE(sounds[i].name.starts_with("Blackjack/chip_0")) << sounds[i].name;
      EXPECT_GE(sounds[i].pitch, 0.935f);
      EXPECT_LE(sounds[i].pitch, 1.065f);
      EXPECT_GT(sounds[i].delay, previous);
      previous = sounds[i].delay;
    }
    EXPECT_EQ(sounds.back().name == "Blackjack/chips_many", k.heap) << k.amount;
  }
}

}  // namespace
}  // namespace orv::blackjack
