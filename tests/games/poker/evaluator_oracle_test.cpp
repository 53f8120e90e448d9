// Exhaustive checks of the evaluator against the published counts of poker
// hands. Release build only: they evaluate every hand there is.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "games/poker/bots.h"
#include "games/poker/evaluator.h"
#include "poker_fixture.h"

namespace orv::poker {
namespace {

#if ORV_SANITIZED
#define ORACLE(name) DISABLED_##name
#else
#define ORACLE(name) name
#endif

// Per category 0 high card .. 9 royal flush: the number of hands whose best
// five cards are of that kind. Royal flushes are their own category, so the
// straight-flush figures leave them out.
constexpr std::array<std::uint64_t, 10> kFiveCardCounts = {1302540, 1098240, 123552, 54912, 10200,
                                                           5108,    3744,    624,    36,    4};
constexpr std::array<std::uint64_t, 10> kSevenCardCounts = {23294460, 58627800, 31433400, 6461620, 6180020,
                                                            4047644,  3473184,  224848,   37260,   4324};

TEST(PokerEvaluatorOracle, ORACLE(EveryFiveCardHand)) {
  auto const d = deck();
  std::array<std::uint64_t, 10> counts{};
  std::unordered_set<std::uint32_t> values;
  std::array<Card, 5> hand;
  for (int a = 0; a < 52; ++a)
    for (int b = a + 1; b < 52; ++b)
      for (int c = b + 1; c < 52; ++c)
        for (int e = c + 1; e < 52; ++e)
          for (int f = e + 1; f < 52; ++f) {
            hand = {d[a], d[b], d[c], d[e], d[f]};
            Strength const s = evaluate(hand);
            ASSERT_EQ(s, evaluatePlain(hand));
            ++counts[s.category];
            values.insert(s.value());
          }
  EXPECT_EQ(counts, kFiveCardCounts);
  // The classes of five-card hands.
  EXPECT_EQ(values.size(), 7462u);
}

// Every seven-card hand, once through the lookup and once through the plain
// count: the two must agree on each.
TEST(PokerEvaluatorOracle, ORACLE(EverySevenCardHand)) {
  auto const d = deck();
  std::array<std::uint64_t, 10> counts{};
  std::vector<bool> seen(1u << 24, false);
  std::uint64_t mismatches = 0;
  std::array<Card, 7> hand;
  for (int a = 0; a < 52; ++a)
    for (int b = a + 1; b < 52; ++b)
      for (int c = b + 1; c < 52; ++c)
        for (int e = c + 1; e < 52; ++e)
          for (int f = e + 1; f < 52; ++f)
            for (int g = f + 1; g < 52; ++g)
              for (int h = g + 1; h < 52; ++h) {
                hand = {d[a], d[b], d[c], d[e], d[f], d[g], d[h]};
                std::uint32_t const v = evaluate(hand).value();
                if (v != evaluatePlain(hand).value()) ++mismatches;
                ++counts[v >> 20];
                seen[v] = true;
              }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_EQ(counts, kSevenCardCounts);
  std::uint64_t distinct = 0;
  for (bool s : seen) distinct += s ? 1 : 0;
  // Seven cards never end in the weakest five-card classes.
  EXPECT_EQ(distinct, 4824u);
}

// Heads-up pre-flop equity of the first hand, in percent, by every board.
double exactEquity(std::string const& first, std::string const& second) {
  auto const a = test::cards(first), b = test::cards(second);
  std::vector<Card> rest;
  for (Card c : deck())
    if (std::find(a.begin(), a.end(), c) == a.end() && std::find(b.begin(), b.end(), c) == b.end()) rest.push_back(c);
  std::array<Card, 7> mine{a[0], a[1]}, theirs{b[0], b[1]};
  double wins = 0, boards = 0;
  int const n = static_cast<int>(rest.size());
  for (int p = 0; p < n; ++p)
    for (int q = p + 1; q < n; ++q)
      for (int r = q + 1; r < n; ++r)
        for (int s = r + 1; s < n; ++s)
          for (int t = s + 1; t < n; ++t) {
            for (auto* hand : {&mine, &theirs}) {
              (*hand)[2] = rest[p];
              (*hand)[3] = rest[q];
              (*hand)[4] = rest[r];
              (*hand)[5] = rest[s];
              (*hand)[6] = rest[t];
            }
            std::uint32_t const x = evaluate(mine).value(), y = evaluate(theirs).value();
            wins += x > y ? 1 : x == y ? 0.5 : 0;
            boards += 1;
          }
  EXPECT_EQ(boards, 1712304);
  return 100 * wins / boards;
}

// The match-ups as the odds tables quote them, to a tenth of a percent.
TEST(PokerEvaluatorOracle, ORACLE(HeadsUpEquities)) {
  struct Case {
    char const* first;
    char const* second;
    double percent;
  };
  Case const cases[] = {
      {"As Ah", "Ks Kh", 82.6}, {"As Ah", "Kd Kc", 81.3}, {"Ah Kh", "Qs Qd", 46.2},
      {"As Kd", "2h 2c", 47.0}, {"As Ah", "7d 2c", 87.4}, {"As Kh", "Ad Kc", 50.0},
  };
  for (auto const& c : cases) EXPECT_NEAR(exactEquity(c.first, c.second), c.percent, 0.1) << c.first << " " << c.second;
}

// Against one random hand, pocket aces win 85.2 percent.
TEST(PokerEvaluatorOracle, ORACLE(SimulatedEquityMeetsTheTables)) {
  std::mt19937 rng(5);
  EXPECT_NEAR(equity(test::cards("As Ah"), {}, 1, 400000, rng), 0.852, 0.004);
  EXPECT_NEAR(equity(test::cards("7d 2c"), {}, 1, 400000, rng), 0.346, 0.004);
}

}  // namespace
}  // namespace orv::poker
