/*
 * Checks the computer players from the parts up: the score of a starting hand, the estimated share
 * of the pot, the drawn character, and then whole decisions at a dealt table. The random
 * generators have fixed seeds, so the runs repeat.
 */
#include "games/poker/bots.h"

#include <gtest/gtest.h>

#include "poker_fixture.h"

namespace orv::poker {
namespace {

using namespace test;

TEST(PokerBots, ChenScores) {
  struct Case {
    char const* hole;
    double score;
  };
  // The same ranks score two more when suited, as ace and king show with 12 against 10. Small
  // pairs do not fall below 5, poor hands may go below zero, and a single card scores 0.
  Case const cases[] = {{"As Ah", 20}, {"Ks Kh", 16}, {"Js Jh", 12}, {"Ts Th", 10}, {"5s 5h", 5},
                        {"2s 2h", 5},  {"As Ks", 12}, {"As Kh", 10}, {"Js Ts", 9},  {"5s 4s", 6},
                        {"Ts 9h", 6},  {"Ks 9h", 4},  {"Qs 2h", 2},  {"7s 2h", -1}, {"7s", 0}};
  for (auto const& c : cases) EXPECT_EQ(chen(test::cards(c.hole)), c.score) << c.hole;
}

TEST(PokerBots, EquityCountsTiesAsShares) {
  std::mt19937 rng(4);
  auto const before = rng;
  EXPECT_EQ(equity(test::cards("2c 7d"), {}, 0, 100, rng), 1.0);
  // With no opponent the answer is certain, so no random number may be used up.
  EXPECT_EQ(rng, before);
  // The board is a royal flush: every hand ties.
  auto const board = test::cards("As Ks Qs Js Ts");
  EXPECT_DOUBLE_EQ(equity(test::cards("2c 7d"), board, 1, 50, rng), 0.5);
  EXPECT_DOUBLE_EQ(equity(test::cards("2c 7d"), board, 2, 50, rng), 1.0 / 3);
  // The nuts never lose; a deck too short for nine opponents and a board
  // is no contest.
  EXPECT_DOUBLE_EQ(equity(test::cards("Ah Kh"), test::cards("Qh Jh Th 2c 3d"), 3, 200, rng), 1.0);
  // Thirty opponents and a board need 65 cards, but only 50 are left.
  EXPECT_EQ(equity(test::cards("2c 7d"), {}, 30, 10, rng), 1.0);
}

TEST(PokerBots, CharacterDrawsWithinRangesAndRoundTrips) {
  std::mt19937 rng(9);
  for (int i = 0; i < 200; ++i) {
    Character const c = Character::random(rng);
    EXPECT_GE(c.looseness, 0.7);
    EXPECT_LT(c.looseness, 1.3);
    EXPECT_GE(c.aggression, 0.7);
    EXPECT_LT(c.aggression, 1.3);
    EXPECT_GE(c.bluff, 0.05);
    EXPECT_LT(c.bluff, 0.2);
    EXPECT_EQ(Character::load(c.save()), c);
  }
  // Missing fields take their defaults, and JSON that is no object gives the default character.
  EXPECT_EQ(Character::load(nlohmann::json::parse(R"({"bluff": 0.3})")), (Character{1.0, 1.0, 0.3}));
  EXPECT_EQ(Character::load(nlohmann::json::parse("[1]")), Character{});
}

TEST(PokerBots, LooseBotOpensToFourBigBlinds) {
  Game g = table({5000, 5000, 5000});
  deal(g, 0, {"Ac Kd"});
  ASSERT_EQ(g.to_act, 0);
  std::mt19937 rng(1);
  Move const m = decide(g, 0, Character{1.3, 1.0, 0.12}, rng);
  EXPECT_EQ(m.kind, 2);
  // The amount is the total to raise to: 4 * 50 = 200.
  EXPECT_EQ(m.amount, 200);
  // Against a raise it re-raises to three times it, all in when that is
  // everything it has.
  ASSERT_TRUE(g.act(0, Move{0, 0}));
  // Three times 300 is 900, more than the 700 behind and the 50 posted.
  g.seats[2].stack = 700;
  ASSERT_TRUE(g.act(1, Move{2, 300}));
  g.seats[2].hole = test::cards("As Ad");
  Move const r = decide(g, 2, Character{}, rng);
  EXPECT_EQ(r.kind, 3);
}

TEST(PokerBots, ShortStackPushesOrFolds) {
  std::mt19937 rng(21);
  for (int i = 0; i < 300; ++i) {
    Game g = table({500, 500, 500});
    deal(g, i % 3);
    int const seat = g.to_act;
    Move const m = decide(g, seat, Character::random(rng), rng);
    // Kind 2 is a raise to a chosen amount, which a stack of ten big blinds must not make.
    EXPECT_NE(m.kind, 2);
    EXPECT_TRUE(g.act(seat, m));
  }
}

}  // namespace
}  // namespace orv::poker
