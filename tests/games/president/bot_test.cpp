// The bot: what it leads, what it follows with, when it spends its high
// cards, and its temperament's JSON.

#include <gtest/gtest.h>

#include <random>

#include "games/president/bot.h"
#include "stacked.h"

namespace orv::president {
namespace {

using test::Stack;
using test::stacked;

// Rank 0 marks a joker, and the second number only tells the two apart.
Card const kJoker{0, 0}, kJoker2{0, 1};

TEST(PresidentBot, ChoicesWithoutADraw) {
  struct Case {
    char const* what;
    std::vector<Card> hand;
    std::vector<Card> top;
    bool revolution;
    std::vector<Card> expected;
  };
  // Nine plain cards and a joker. None of the plain ones beats a king, so the joker is the only
  // possible answer. From this long hand the bot passes, while three cards with the same choice
  // spend it.
  std::vector<Card> const ten{{4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 0}, {12, 0}, kJoker};
  for (Case const& c : std::vector<Case>{
           {"keeps the joker", {{5, 0}, {5, 2}, kJoker}, {}, false, {{5, 0}, {5, 2}}},
           {"only jokers", {kJoker, kJoker2}, {}, false, {kJoker}},
           {"lowest group", {{8, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}, {}, false, {{8, 1}}},
           {"all the aces", {{1, 0}, {1, 3}, {2, 1}, kJoker}, {}, false, {{1, 0}, {1, 3}}},
           {"small hand spends its ace", {{5, 0}, {6, 0}, {1, 2}, {7, 1}}, {{13, 0}}, false, {{1, 2}}},
           {"splits a larger group", {{3, 0}, {10, 0}, {11, 0}, {11, 1}, {11, 2}}, {{9, 0}, {9, 1}}, false,
            {{11, 0}, {11, 1}}},
           {"keeps the joker for a high trick", ten, {{13, 1}}, false, {}},
           {"small hand plays the joker", {{4, 0}, {5, 0}, kJoker}, {{13, 1}}, false, {kJoker}},
           {"revolution leads twos", {{5, 0}, {2, 3}, {3, 1}}, {}, true, {{2, 3}}},
           {"nothing beats a joker", {kJoker2, {2, 0}}, {kJoker}, false, {}},
           {"exact match below the costly ranks", {{4, 0}, {9, 0}, {9, 1}, {10, 1}, {10, 2}, {10, 3}, {12, 0}},
            {{8, 0}, {8, 1}}, false, {{9, 0}, {9, 1}}},
       }) {
    // Seat 1 holds a lone three so that there is an opponent. It owns the cards on the table when
    // there are some, and -1 means that seat 0 leads.
    Game g = stacked(Stack{{c.hand, {{3, 3}}}, c.top, c.top.empty() ? -1 : 1, 0, 0, false, c.revolution});
    std::mt19937 rng(std::random_device{}());
    // Equal generator states afterwards prove that no number was drawn, which is why a random seed
    // cannot change these results.
    std::mt19937 const before = rng;
    auto const chosen = decide(g, 0, Character{1.0}, rng);
    EXPECT_EQ(chosen, c.expected) << c.what;
    EXPECT_TRUE(rng == before) << c.what << ": no draw expected";
    // An empty choice is a pass, which canPlay would refuse as a play, so it is let through first.
    EXPECT_TRUE(chosen.empty() || g.canPlay(0, chosen)) << c.what;
  }
}

// A costly single on a king in a long hand is played only on a lucky draw;
// a copy of the generator tells what the draw will be.
TEST(PresidentBot, CostlyCardsHangOnTheDraw) {
  std::vector<Card> const hand{{4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 0}, {12, 0}, {1, 2}};
  Game g = stacked(Stack{{hand, {{3, 3}}}, {{13, 0}}, 1, 0});
  std::random_device seeds;
  int played = 0, passed = 0;
  for (int run = 0; run < 200; ++run) {
    std::mt19937 rng(seeds());
    std::mt19937 copy = rng;
    // Drawing from the copy also advances it by one draw, so the comparison at the end of the loop
    // shows that decide drew just as much.
    double const u = unitDraw(copy);
    auto const chosen = decide(g, 0, Character{1.0}, rng);
    // At boldness 1.0 the limit is 0.55: a draw of 0.40 lays the ace, one of 0.80 passes.
    if (u <= 0.55) {
      EXPECT_EQ(chosen, (std::vector<Card>{{1, 2}}));
      ++played;
    } else {
      EXPECT_TRUE(chosen.empty());
      ++passed;
    }
    EXPECT_TRUE(rng == copy) << "exactly one draw";
  }
  EXPECT_GT(played, 0);
  EXPECT_GT(passed, 0);
}

TEST(PresidentBot, TemperamentJson) {
  // A missing key, a value that is no object and a boldness of the wrong type each fall back to
  // 1.0.
  EXPECT_EQ(Character::load(nlohmann::json::object()).boldness, 1.0);
  EXPECT_EQ(Character::load(nlohmann::json::parse("[0.8]")).boldness, 1.0);
  EXPECT_EQ(Character::load(nlohmann::json::parse(R"({"boldness":"x"})")).boldness, 1.0);
  std::mt19937 rng(std::random_device{}());
  for (int i = 0; i < 100; ++i) {
    Character const c = Character::random(rng);
    EXPECT_GE(c.boldness, 0.7);
    EXPECT_LT(c.boldness, 1.3);
    // The comparison is exact, so saving may not round the number.
    EXPECT_EQ(Character::load(c.save()).boldness, c.boldness);
  }
}

}  // namespace
}  // namespace orv::president
