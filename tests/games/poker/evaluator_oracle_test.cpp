// Exhaustive checks of the evaluator against the published counts of poker
// hands. Release build only: they evaluate every hand there is.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "games/poker/evaluator.h"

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

}  // namespace
}  // namespace orv::poker
