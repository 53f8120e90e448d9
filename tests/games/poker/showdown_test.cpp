#include <gtest/gtest.h>

#include "poker_fixture.h"

namespace orv::poker {
namespace {

using namespace test;

struct Player {
  std::int64_t put;
  char const* hole;  // empty: folded
};

// The river's betting is over: each seat has put `put` in and holds `hole`.
Game river(std::vector<Player> const& players, std::string const& board, int button, int aggressor = -1) {
  std::vector<std::int64_t> stacks(players.size(), 1000);
  Game g = table(stacks);
  for (std::size_t i = 0; i < players.size(); ++i) {
    Seat& s = g.seats[i];
    s.in_hand = true;
    s.put = players[i].put;
    s.stack -= players[i].put;
    s.folded = std::string(players[i].hole).empty();
    s.hole = s.folded ? test::cards("2c 3c") : test::cards(players[i].hole);
  }
  g.board = test::cards(board);
  g.button = button;
  g.last_aggressor = aggressor;
  g.street = 3;
  return g;
}

struct Pot {
  std::int64_t amount;
  std::vector<std::string> winners;
  bool returned;
};

std::vector<Pot> pots(Game const& g) {
  std::vector<Pot> out;
  for (auto const& e : g.events) {
    if (e["t"] != "pot") continue;
    out.push_back(Pot{e["amount"], e["winners"].get<std::vector<std::string>>(), e["returned"]});
    EXPECT_EQ(e["index"], out.size() - 1);
  }
  return out;
}

std::vector<std::string> shows(Game const& g) {
  std::vector<std::string> out;
  for (auto const& e : g.events)
    if (e["t"] == "show" || e["t"] == "muck")
      out.push_back(e["t"].get<std::string>() + " " + e["player"].get<std::string>());
  return out;
}

constexpr char kBoard[] = "2c 7d 9h Js 3s";

TEST(PokerShowdown, SidePotsGoToTheBestEligibleHand) {
  struct Case {
    std::vector<Player> players;
    std::vector<Pot> expected;
  };
  Case const cases[] = {
      // C best: both pots.
      {{{100, "4h 5h"}, {300, "6d 8d"}, {300, "Ac Ad"}}, {{300, {"C"}, false}, {400, {"C"}, false}}},
      // A best: the main pot; the side pot to the better of B and C.
      {{{100, "Ac Ad"}, {300, "Kc Kd"}, {300, "4h 5h"}}, {{300, {"A"}, false}, {400, {"B"}, false}}},
      // C folded after 50; A all in for 100; B's bet over it comes back.
      {{{100, "Ac Ad"}, {300, "Kc Kd"}, {50, ""}}, {{250, {"A"}, false}, {200, {"B"}, true}}},
  };
  for (auto const& c : cases) {
    Game g = river(c.players, kBoard, 0);
    std::int64_t const before = chips(g) + g.pot();
    g.showdown();
    auto const got = pots(g);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].amount, c.expected[i].amount);
      EXPECT_EQ(got[i].winners, c.expected[i].winners);
      EXPECT_EQ(got[i].returned, c.expected[i].returned);
    }
    EXPECT_EQ(chips(g), before);
    EXPECT_EQ(g.street, 5);
  }
}

TEST(PokerShowdown, SplitPotsGiveOddChipsFromTheButtonsLeft) {
  // The board plays for everyone: every contender ties. A folded seat makes
  // the pot odd.
  Game two = river({{12, "2d 3d"}, {12, "2h 3h"}, {1, ""}}, "Ac Kc Qd Jh Ts", 0);
  two.showdown();
  ASSERT_EQ(pots(two).size(), 1u);
  EXPECT_EQ(pots(two)[0].winners, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(two.seats[1].stack, 1000 - 12 + 13);
  EXPECT_EQ(two.seats[0].stack, 1000 - 12 + 12);

  Game three = river({{33, "2d 3d"}, {33, "2h 3h"}, {33, "4h 5d"}, {1, ""}}, "Ac Kc Qd Jh Ts", 1);
  three.showdown();
  EXPECT_EQ(pots(three)[0].winners, (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(three.seats[2].stack, 1000 - 33 + 34);
  EXPECT_EQ(three.seats[0].stack, 1000 - 33 + 33);
  EXPECT_EQ(three.seats[1].stack, 1000 - 33 + 33);
}

TEST(PokerShowdown, ShowOrderAndMucks) {
  struct Case {
    std::vector<Player> players;
    int button, aggressor;
    std::vector<std::string> expected;
  };
  Case const cases[] = {
      // The last aggressor shows first; a worse hand that put no more mucks.
      {{{300, "Kc Kd"}, {300, "Ac Ad"}, {300, "4h 5h"}}, 0, 2, {"show C", "show A", "show B"}},
      {{{300, "Ac Ad"}, {300, "Kc Kd"}, {300, "4h 5h"}}, 0, 0, {"show A", "muck B", "muck C"}},
      // Nobody bet: the first contender after the button.
      {{{300, "Ac Ad"}, {300, "Kc Kd"}, {300, "4h 5h"}}, 0, -1, {"show B", "muck C", "show A"}},
      // The aggressor folded: the same.
      {{{300, ""}, {300, "Kc Kd"}, {300, "Ac Ad"}}, 2, 0, {"show B", "show C"}},
      // An equal hand shows.
      {{{300, "Ac Kd"}, {300, "Ad Kc"}}, 0, 0, {"show A", "show B"}},
      // A all in for 100 with the best hand; B put more and shows; C mucks.
      {{{100, "Ac Ad"}, {300, "4h 5h"}, {300, "Kc Kd"}}, 2, 0, {"show A", "show B", "muck C"}},
  };
  for (auto const& c : cases) {
    Game g = river(c.players, kBoard, c.button, c.aggressor);
    g.showdown();
    EXPECT_EQ(shows(g), c.expected);
  }
  // The mucked hand still wins the side pot it contested.
  Game g = river({{100, "Ac Ad"}, {300, "4h 5h"}, {300, "Kc Kd"}}, kBoard, 2, 0);
  g.showdown();
  auto const got = pots(g);
  EXPECT_EQ(got[0].winners, (std::vector<std::string>{"A"}));
  EXPECT_EQ(got[1].winners, (std::vector<std::string>{"C"}));
}

TEST(PokerShowdown, BustedPlayersArePlacedByWhatTheyPutIn) {
  std::vector<Player> players = {{200, "4h 5h"}, {500, "6d 8d"}, {500, "Ac Ad"}, {0, ""}, {0, ""}, {0, ""}};
  Game g = river(players, kBoard, 0);
  g.seats[0].stack = g.seats[1].stack = 0;
  g.showdown();
  std::vector<std::pair<std::string, int>> outs;
  for (auto const& e : g.events)
    if (e["t"] == "out") outs.emplace_back(e["player"], e["place"]);
  EXPECT_EQ(outs, (std::vector<std::pair<std::string, int>>{{"A", 6}, {"B", 5}}));
  EXPECT_EQ(g.events.back()["t"], "hand_end");
  EXPECT_FALSE(g.over);
}

TEST(PokerShowdown, LastPlayerWithChipsWinsTheTournament) {
  Game g = river({{1000, "4h 5h"}, {1000, "Ac Ad"}}, kBoard, 0);
  g.showdown();
  ASSERT_EQ(g.events.back()["t"], "winner");
  EXPECT_EQ(g.events.back()["player"], "B");
  EXPECT_EQ(g.events[g.events.size() - 2]["t"], "hand_end");
  EXPECT_TRUE(g.over);
  EXPECT_EQ(g.seats[1].place, 1);
  EXPECT_EQ(g.seats[0].place, 2);
}

TEST(PokerShowdown, UncontestedPotIncludesTheWinnersOwnChips) {
  Game g = river({{100, "Ac Ad"}, {40, ""}}, kBoard, 0);
  g.award(0);
  EXPECT_EQ(g.events.back()["t"], "win");
  EXPECT_EQ(g.events.back()["amount"], 140);
  EXPECT_EQ(g.seats[0].stack, 1040);
}

}  // namespace
}  // namespace orv::poker
