#include <gtest/gtest.h>

#include "poker_fixture.h"

namespace orv::poker {
namespace {

using namespace test;

Settings blinds50(int limit = 0, int maxRaises = 0) {
  Settings s;
  s.small_blind = 50;
  s.limit = limit;
  s.max_raises = maxRaises;
  return s;
}

TEST(PokerBetting, PreflopRaiseRangeUnderEachLimit) {
  struct Case {
    int limit;
    std::int64_t min, max;
  };
  Case const cases[] = {{0, 200, 10000}, {1, 200, 200}, {2, 200, 350}, {3, 200, 225}, {4, 200, 250},
                        {5, 200, 300},   {6, 200, 350}, {7, 200, 400}, {8, 200, 600}, {9, 200, 1100}};
  for (auto const& c : cases) {
    Game g = table({10000, 10000, 10000}, blinds50(c.limit));
    deal(g, 0);
    ASSERT_EQ(g.to_act, 0);
    Choices const o = g.options(0);
    EXPECT_TRUE(o.canRaise) << c.limit;
    EXPECT_EQ(o.toCall, 100);
    EXPECT_EQ(o.minRaiseTo, c.min) << c.limit;
    EXPECT_EQ(o.maxRaiseTo, c.max) << c.limit;
  }
}

TEST(PokerBetting, FixedLimitStepsDoubleOnTurnAndRiver) {
  Game g = table({10000, 10000}, blinds50(1));
  deal(g, 0);
  ASSERT_TRUE(g.act(0, Move{1, 0}));  // the button calls
  ASSERT_TRUE(g.act(1, Move{1, 0}));  // the big blind checks: flop
  ASSERT_EQ(g.street, 1);
  EXPECT_EQ(g.options(1).minRaiseTo, 100);
  ASSERT_TRUE(g.act(1, Move{2, 100}));
  EXPECT_EQ(g.options(0).maxRaiseTo, 200);
  EXPECT_FALSE(g.act(0, Move{2, 150}));
  ASSERT_TRUE(g.act(0, Move{1, 0}));
  ASSERT_EQ(g.street, 2);
  EXPECT_EQ(g.options(1).maxRaiseTo, 200);
  ASSERT_TRUE(g.act(1, Move{3, 0}));  // all in raises only to the cap
  EXPECT_EQ(lastAction(g)["allin"], false);
  EXPECT_EQ(g.options(0).minRaiseTo, 400);
  EXPECT_EQ(g.options(0).maxRaiseTo, 400);
}

TEST(PokerBetting, BigBlindKeepsItsOptionWhenEveryoneCalls) {
  Game g = table({5000, 5000, 5000});
  deal(g, 0);
  ASSERT_TRUE(g.act(0, Move{1, 0}));
  ASSERT_TRUE(g.act(1, Move{1, 0}));
  EXPECT_EQ(g.to_act, 2);
  EXPECT_EQ(g.events.back()["t"], "turn");
  Choices const o = g.options(2);
  EXPECT_TRUE(o.canCheck);
  EXPECT_TRUE(o.canRaise);
  ASSERT_TRUE(g.act(2, Move{1, 0}));
  EXPECT_EQ(g.street, 1);
  // After the flop the first seat after the button acts first.
  EXPECT_EQ(g.to_act, 1);
}

TEST(PokerBetting, ShortAllInRaiseDoesNotReopenTheBetting) {
  Settings s = blinds50();
  Game g = table({5000, 5000, 5000, 5000}, s);
  deal(g, 0);  // button 0, blinds 1 and 2, seat 3 first
  g.seats[0].stack = 350;
  ASSERT_TRUE(g.act(3, Move{2, 300}));  // a full raise of 200
  ASSERT_TRUE(g.act(0, Move{3, 0}));    // all in to 350: 50 more, short
  EXPECT_EQ(g.full_raise_to, 300);
  EXPECT_EQ(g.highest, 350);
  // The blinds have not acted: they may raise, at least to 350 + 200.
  EXPECT_TRUE(g.options(1).canRaise);
  EXPECT_EQ(g.options(1).minRaiseTo, 550);
  ASSERT_TRUE(g.act(1, Move{0, 0}));
  ASSERT_TRUE(g.act(2, Move{1, 0}));
  // Seat 3 raised before the short all in: call or fold only.
  ASSERT_EQ(g.to_act, 3);
  EXPECT_FALSE(g.options(3).canRaise);
  EXPECT_FALSE(g.act(3, Move{2, 600}));
  ASSERT_TRUE(g.act(3, Move{3, 0}));  // all in only calls
  EXPECT_EQ(lastAction(g)["act"], "call");
}

TEST(PokerBetting, RaiseCapCountsRaisesNotTheOpeningBet) {
  Game g = table({100000, 100000}, blinds50(0, 3));
  deal(g, 0);
  ASSERT_TRUE(g.act(0, Move{2, 200}));
  ASSERT_TRUE(g.act(1, Move{2, 400}));
  ASSERT_TRUE(g.act(0, Move{2, 800}));
  EXPECT_EQ(g.raises, 3);
  EXPECT_FALSE(g.options(1).canRaise);
  ASSERT_TRUE(g.act(1, Move{1, 0}));
  // On the flop the bet opens the street and does not count.
  ASSERT_TRUE(g.act(1, Move{2, 100}));
  EXPECT_EQ(g.raises, 0);
  EXPECT_EQ(lastAction(g)["act"], "bet");
  EXPECT_TRUE(g.options(0).canRaise);
}

TEST(PokerBetting, ShortStackOpensAStreetAllIn) {
  Game g = table({5000, 5000, 5000}, blinds50());
  deal(g, 0);
  g.seats[1].stack = 60;  // the small blind has 60 behind
  ASSERT_TRUE(g.act(0, Move{1, 0}));
  ASSERT_TRUE(g.act(1, Move{1, 0}));
  ASSERT_TRUE(g.act(2, Move{1, 0}));
  ASSERT_EQ(g.to_act, 1);
  Choices const o = g.options(1);
  EXPECT_EQ(o.minRaiseTo, 10);
  EXPECT_EQ(o.maxRaiseTo, 10);
  ASSERT_TRUE(g.act(1, Move{3, 0}));
  EXPECT_EQ(lastAction(g)["act"], "bet");
  EXPECT_EQ(g.options(2).minRaiseTo, 110);
}

TEST(PokerBetting, RefusedMovesChangeNothing) {
  Game g = table({5000, 5000, 5000}, blinds50(2));
  deal(g, 0);
  auto const before = g.save();
  std::size_t const events = g.events.size();
  EXPECT_FALSE(g.act(0, Move{2, 351}));
  EXPECT_FALSE(g.act(0, Move{2, 199}));
  EXPECT_FALSE(g.act(1, Move{1, 0}));
  EXPECT_FALSE(g.act(0, Move{4, 0}));
  EXPECT_FALSE(g.act(-1, Move{0, 0}));
  EXPECT_EQ(g.save(), before);
  EXPECT_EQ(g.events.size(), events);
  EXPECT_EQ(g.options(9).maxRaiseTo, 0);
  // Under pot limit all in raises to the cap and keeps chips behind.
  ASSERT_TRUE(g.act(0, Move{3, 0}));
  EXPECT_EQ(g.seats[0].bet, 350);
  EXPECT_EQ(lastAction(g)["allin"], false);
}

TEST(PokerBetting, LastPlayerLeftTakesThePotWithoutShowdown) {
  Game g = table({5000, 5000, 5000});
  deal(g, 0);
  take(g);
  ASSERT_TRUE(g.act(0, Move{0, 0}));
  ASSERT_TRUE(g.act(1, Move{0, 0}));
  EXPECT_EQ(take(g), (std::vector<std::string>{"action", "turn", "action", "win", "hand_end"}));
  EXPECT_EQ(g.seats[2].stack, 5025);
  EXPECT_EQ(g.street, 5);
  EXPECT_EQ(g.to_act, -1);
  EXPECT_FALSE(g.act(2, Move{1, 0}));
}

TEST(PokerBetting, AllInCallRunsTheBoardOut) {
  Game g = table({500, 5000});
  deal(g, 0, {"As Ah", "Kd Kc"}, "2c 7d 9h Js 3s");
  ASSERT_TRUE(g.act(0, Move{3, 0}));
  take(g);
  ASSERT_TRUE(g.act(1, Move{1, 0}));
  EXPECT_EQ(take(g), (std::vector<std::string>{"action", "reveal", "street", "street", "street", "show", "muck", "pot",
                                               "hand_end"}));
  EXPECT_EQ(g.board, test::cards("2c 7d 9h Js 3s"));
  EXPECT_EQ(g.seats[0].stack, 1000);
}

// A damaged snapshot may hold a deck too short for the board: the hand still
// ends, with what the deck had, and no card is read beyond it.
TEST(PokerBetting, AShortDeckEndsTheHandWithTheCardsItHas) {
  Game g = table({1000, 1000});
  deal(g, 0);
  g.deck.resize(static_cast<std::size_t>(g.dealt) + 2);
  Game loaded;
  ASSERT_TRUE(loaded.load(g.save()));
  ASSERT_TRUE(loaded.act(0, Move{3, 0}));
  ASSERT_TRUE(loaded.act(1, Move{1, 0}));
  EXPECT_EQ(loaded.street, 5);
  EXPECT_EQ(loaded.board.size(), 1u);
  EXPECT_EQ(loaded.dealt, loaded.deck.size());
  EXPECT_EQ(chips(loaded), 2000);
}

}  // namespace
}  // namespace orv::poker
