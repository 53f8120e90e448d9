/*
 * Covers how settings and games are read from and written to JSON, and the counts a game derives
 * from its seats. Loading repairs single bad values, by clamping them or dropping them, but
 * refuses input whose seats cannot be used. A refused load must leave the game untouched.
 */
#include <gtest/gtest.h>

#include "poker_fixture.h"

namespace orv::poker {
namespace {

using namespace test;

TEST(PokerSettings, LoadClampsAndFallsBack) {
  struct Case {
    char const* json;
    Settings expected;
  };
  // Whether "limit" is given decides the other defaults. Without it the small blind is the stack
  // divided by 200, so 1000 gives 5, and the blinds do not rise. With it they start at 25 and rise
  // every 10 minutes.
  Case const cases[] = {
      {R"({"stack": 0})", {1, 1, 0, 0, 0, 0}},
      {R"({"stack": 50000000})", {10'000'000, 50'000, 0, 0, 0, 0}},
      {R"({"stack": 1000, "limit": 2})", {1000, 25, 10, 2, 0, 0}},
      {R"({"stack": 1000})", {1000, 5, 0, 0, 0, 0}},
      {R"({"limit": 12, "max_raises": -3})", {5000, 25, 10, 9, 0, 0}},
      {R"({"limit": 1, "max_raises": 8, "small_blind": 5000000, "think_seconds": -4})", {5000, 1'000'000, 10, 1, 5, 0}},
      {R"({"limit": 0, "blind_minutes": -2, "think_seconds": 15})", {5000, 25, 0, 0, 0, 15}},
      // Wrong kinds read as missing; what is not an object reads as {}.
      {R"({"stack": "lots", "limit": 3})", {5000, 25, 10, 3, 0, 0}},
      {R"([1, 2])", {5000, 25, 0, 0, 0, 0}},
  };
  for (auto const& c : cases) {
    Settings s;
    s.load(nlohmann::json::parse(c.json));
    EXPECT_EQ(s, c.expected) << c.json;
  }
  Settings s;
  s.think_seconds = 30;
  Settings back;
  back.load(s.save());
  EXPECT_EQ(back, s);
}

TEST(PokerGameState, SaveLoadSaveIsIdenticalMidHand) {
  Game g = table({1000, 2000, 3000});
  deal(g, 1, {"As Ah"});
  ASSERT_TRUE(g.act(g.to_act, Move{2, 300}));
  Game copy;
  ASSERT_TRUE(copy.load(g.save()));
  // Events are not part of a save. The copy starts without them and needs them handed over before
  // the two games can compare equal.
  EXPECT_EQ(copy.save(), g.save());
  EXPECT_TRUE(copy.events.empty());
  copy.events = g.events;
  EXPECT_EQ(copy, g);
}

TEST(PokerGameState, LoadDropsWhatIsNoCardAndSeatIndicesOutside) {
  Game g;
  auto const view = nlohmann::json::parse(R"({
    "seats": [{"name": "A", "hole": [[1, 0], [0, 2], [14, 1], [3, 4]]}, {"name": "B"}],
    "board": [[1,0],[13,3],"x",[5]], "button": 2, "to_act": -4, "last_aggressor": 1,
    "last_big_blind": 7, "deck": [[2, 0], [3, 0]], "dealt": 9, "settings": "none"})");
  // A card needs a rank from 1 to 13 and a suit from 0 to 3, so one hole card of four survives.
  // Seat 2 does not exist at a table of two and becomes -1, and dealt is cut from 9 to the deck's
  // 2 cards.
  ASSERT_TRUE(g.load(view));
  EXPECT_EQ(g.board, test::cards("As Kc"));
  EXPECT_EQ(g.seats[0].hole, test::cards("As"));
  EXPECT_EQ(g.button, -1);
  EXPECT_EQ(g.to_act, -1);
  EXPECT_EQ(g.last_aggressor, 1);
  EXPECT_EQ(g.last_big_blind, -1);
  EXPECT_EQ(g.dealt, 2u);
  EXPECT_EQ(g.settings.blind_minutes, 0);
  EXPECT_EQ(g.street, 5);
}

TEST(PokerGameState, RefusedLoadLeavesTheGameAsItWas) {
  Game g = table({1000, 2000});
  deal(g, 0);
  auto const before = g.save();
  auto eleven = nlohmann::json::array();
  for (int i = 0; i < 11; ++i) eleven.push_back({{"name", botName(i)}});
  for (auto const& bad : {nlohmann::json(nullptr), nlohmann::json(3), nlohmann::json::array(),
                          nlohmann::json{{"seats", eleven}}, nlohmann::json{{"seats", {1, 2}}}}) {
    EXPECT_FALSE(g.load(bad)) << bad.dump();
    EXPECT_EQ(g.save(), before);
  }
}

TEST(PokerGameState, CountsAndNames) {
  Game g = table({100, 200, 300});
  g.seats[0].put = 40;
  g.seats[1].put = 60;
  g.seats[1].folded = true;
  g.seats[2].out = true;
  g.seats[2].put = 5;
  // Chips of folded and eliminated seats stay in the pot: 40 + 60 + 5. A folded player still
  // counts as left in the tournament, an eliminated one does not.
  EXPECT_EQ(g.pot(), 105);
  EXPECT_EQ(g.playersLeft(), 2);
  EXPECT_EQ(botName(3), "Bot 3");
}

}  // namespace
}  // namespace orv::poker
