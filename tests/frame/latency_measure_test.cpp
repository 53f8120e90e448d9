/*
 * Checks how key presses are matched to beats and what median and spread come out of the offsets.
 * Each row of one table goes through measure, and its count and both figures are compared.
 */
#include "frame/latency_measure.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv::latency {
namespace {

using Times = std::vector<double>;

// Differences such as 1.3 - 1.0 are not exact in binary, so results are compared with a small
// tolerance.
constexpr double kTolerance = 1e-9;

TEST(LatencyMeasure, MatchesEachPressToItsNearestBeat) {
  struct Case {
    char const* what;
    Times beats, presses;
    int matched;
    // The spread is the median distance from the median: offsets 0.01, 0.05 and 0.02 have the
    // median 0.02, distances 0.01, 0.03 and 0, and so a spread of 0.01.
    double median, spread;
  };
  Case const cases[] = {
      {"no presses", {0, 0.6, 1.2}, {}, 0, 0, 0},
      {"no beats", {}, {0.1, 0.2}, 0, 0, 0},
      {"a beat takes only its first press", {0, 0.6, 1.2}, {0.05, 0.07, 0.66}, 2, 0.055, 0.005},
      {"presses count in their order", {0, 0.6}, {0.07, 0.05}, 1, 0.07, 0},
      {"window edge after the beat", {0}, {0.3}, 1, 0.3, 0},
      {"window edge before the beat", {0}, {-0.3}, 1, -0.3, 0},
      {"beyond the window", {0}, {0.31, -0.31}, 0, 0, 0},
      {"window edge after a later beat", {1.0, 2.0}, {1.3}, 1, 0.3, 0},
      {"halfway goes to the earlier beat", {0, 0.6}, {0.3}, 1, 0.3, 0},
      {"halfway between later beats", {1.2, 1.8}, {1.5}, 1, 0.3, 0},
      {"halfway, earlier beat taken: nothing", {0, 0.6}, {0, 0.3}, 1, 0, 0},
      {"nearest beat taken: not the next one", {0, 0.5}, {0.2, 0.24}, 1, 0.2, 0},
      {"unsorted beats, tie to the earlier time", {0.6, 0}, {0.3}, 1, 0.3, 0},
      {"odd count: the middle offset", {0, 1, 2}, {0.01, 1.05, 2.02}, 3, 0.02, 0.01},
      {"even count: the mean of the middle two", {0, 1, 2, 3}, {0.01, 1.02, 2.03, 3.1}, 4, 0.025, 0.01},
      {"early presses give a negative median", {0, 1, 2}, {-0.02, 0.98, 1.97}, 3, -0.02, 0.0},
  };
  // Without any match both figures must be 0.
  for (auto const& c : cases) {
    Result const r = measure(c.beats, c.presses);
    EXPECT_EQ(r.matched, c.matched) << c.what;
    EXPECT_NEAR(r.median, c.median, kTolerance) << c.what;
    EXPECT_NEAR(r.spread, c.spread, kTolerance) << c.what;
  }
}

}  // namespace
}  // namespace orv::latency
