/*
 * Follows a hand from seating the players to the first turn: who gets the button, who posts which
 * blind, what the blinds cost and when no hand can start. The tests set seats, button or playing
 * time directly, start a hand, and then read the game's fields and its list of events. A street of
 * 5 means that no hand is running, so tests set it to let the next one begin.
 */
#include <gtest/gtest.h>

#include "poker_fixture.h"

namespace orv::poker {
namespace {

using namespace test;

TEST(PokerHandStart, StartSeatsPlayersAndRefusesEmptyOrCrowdedTables) {
  std::mt19937 rng(3);
  Game g;
  EXPECT_FALSE(g.start(Settings{}, {}, rng));
  std::vector<std::pair<std::string, std::int64_t>> eleven;
  for (int i = 0; i < 11; ++i) eleven.emplace_back(botName(i), i);
  EXPECT_FALSE(g.start(Settings{}, eleven, rng));
  EXPECT_EQ(g.seats.size(), 0u);
  EXPECT_TRUE(g.events.empty());

  ASSERT_TRUE(g.start(Settings{}, {{"me", 1}, {"Bot 1", -1}, {"Bot 2", -2}}, rng));
  ASSERT_EQ(g.events.size(), 1u);
  EXPECT_EQ(g.events[0]["t"], "poker_start");
  EXPECT_EQ(g.events[0]["players"], nlohmann::json({"me", "Bot 1", "Bot 2"}));
  EXPECT_EQ(g.big, 50);
  EXPECT_EQ(g.seats[2].account, -2);
  // start draws the first button at random and startHand moves it on by one seat, so the expected
  // seat is worked out before the hand starts.
  int const drawn = (g.button + 1) % 3;
  g.events.clear();
  ASSERT_TRUE(g.startHand(rng));
  EXPECT_EQ(g.hand, 1);
  EXPECT_EQ(g.button, drawn);
  EXPECT_EQ(g.events[0]["button"], g.seats[static_cast<std::size_t>(drawn)].name);
  EXPECT_EQ(take(g), (std::vector<std::string>{"hand", "blind", "blind", "hole", "hole", "hole", "turn"}));
}

TEST(PokerHandStart, HeadsUpButtonPostsSmallDealsFirstAndActsFirst) {
  Game g = table({1000, 1000});
  std::mt19937 rng(5);
  // startHand moves the button first, so seat 1 has it in this hand.
  g.button = 0;
  g.startHand(rng);
  EXPECT_EQ(g.button, 1);
  EXPECT_EQ(g.seats[1].bet, 25);
  EXPECT_EQ(g.seats[0].bet, 50);
  EXPECT_EQ(g.seats[1].hole[0], g.deck[0]);
  EXPECT_EQ(g.seats[0].hole[0], g.deck[1]);
  EXPECT_EQ(g.to_act, 1);
  EXPECT_EQ(g.dealt, 4u);
}

TEST(PokerHandStart, HeadsUpCorrectionKeepsTheBigBlindMoving) {
  // A button, B small, C big; A is out: C would post the big blind again.
  Game g = table({1000, 1000, 1000});
  // Moving the button on from A to B would make B the small blind and C the big blind for the
  // second time running. The button goes to C instead, who posts 25 while B posts 50.
  deal(g, 0);
  EXPECT_EQ(g.last_big_blind, 2);
  g.street = 5;
  g.seats[0].out = true;
  g.events.clear();
  std::mt19937 rng(1);
  g.startHand(rng);
  EXPECT_EQ(g.button, 2);
  EXPECT_EQ(g.seats[2].bet, 25);
  EXPECT_EQ(g.seats[1].bet, 50);
  EXPECT_FALSE(g.seats[0].in_hand);
  for (auto const& p : g.events[0]["players"]) EXPECT_NE(p["player"], "A");
}

TEST(PokerHandStart, BlindsRiseWithPlayingTime) {
  struct Case {
    int minutes;
    double played;
    std::int64_t small, big;
  };
  // The first level ends at 10 * 60 = 600 seconds. At 5000 seconds more levels are due, but one
  // hand raises the blinds once. Zero minutes means they do not rise.
  Case const cases[] = {{10, 599.9, 25, 50}, {10, 600, 50, 100}, {10, 5000, 50, 100}, {0, 1e6, 25, 50}};
  for (auto const& c : cases) {
    Settings s;
    s.blind_minutes = c.minutes;
    Game g = table({5000, 5000, 5000}, s);
    g.played = c.played;
    std::mt19937 rng(2);
    g.startHand(rng);
    EXPECT_EQ(g.small, c.small);
    EXPECT_EQ(g.big, c.big);
    EXPECT_EQ(g.events[0]["t"], c.small == 25 ? "hand" : "blinds_up");
  }
  // One level per hand: after a long hand the levels catch up one by one.
  Settings s;
  Game g = table({5000, 5000, 5000}, s);
  // Levels are due at 600 and 1200 seconds, so the two hands take the big blind from 50 to 100 and
  // then to 200.
  g.played = 1250;
  std::mt19937 rng(2);
  g.startHand(rng);
  g.street = 5;
  g.startHand(rng);
  EXPECT_EQ(g.level, 2);
  EXPECT_EQ(g.big, 200);
}

TEST(PokerHandStart, ShortBlindPostsAllAndOthersStillOweTheFullBlind) {
  Game g = table({1000, 1000, 30});
  deal(g, 0);
  // The events before it are the hand's start and the small blind.
  auto const& big = g.events[2];
  EXPECT_EQ(big["kind"], "big");
  EXPECT_EQ(big["amount"], 30);
  EXPECT_EQ(big["allin"], true);
  // The bet to match is the full blind and not the 30 chips that were posted.
  EXPECT_EQ(g.highest, 50);
  EXPECT_EQ(g.options(0).toCall, 50);
}

TEST(PokerHandStart, BothAllInFromTheBlindsRunsOutWithoutTurns) {
  // Both stacks are below the blinds of 25 and 50, so no one has chips left to decide with, and
  // the three remaining streets are dealt at once.
  Game g = table({20, 40});
  deal(g, 0);
  auto const types = take(g);
  EXPECT_EQ(std::count(types.begin(), types.end(), "turn"), 0);
  EXPECT_EQ(std::count(types.begin(), types.end(), "street"), 3);
  EXPECT_EQ(g.street, 5);
  EXPECT_EQ(chips(g), 60);
}

TEST(PokerHandStart, FewerThanTwoPlayersEndsTheTournament) {
  Game g = table({1000, 1000});
  g.seats[1].out = true;
  std::mt19937 rng(1);
  EXPECT_FALSE(g.startHand(rng));
  EXPECT_TRUE(g.over);
  EXPECT_TRUE(g.events.empty());
  // Once the tournament is over, asking again is refused as well.
  EXPECT_FALSE(g.startHand(rng));
}

}  // namespace
}  // namespace orv::poker
