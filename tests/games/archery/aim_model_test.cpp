// The aim model: the sweep and its replay, rings and points, release times
// and errors, the aim cue, the crowd's answer, and the bots' fast search.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "games/archery/aim_model.h"
#include "games/archery/bot_aim.h"

namespace {

using namespace orv;
using orv::archery::Sweep;

// One sweep step in seconds. The expectations below are built from it, so it must equal the
// model's own step: 60 units a second is a quarter of a unit per step.
constexpr double kStep = 1.0 / 240;

TEST(ArcheryAim, ReplayEdgeCases) {
  struct Case {
    char const* what;
    double start;
    int direction;
    double release;
    double x;  // NAN: only that it moved
  };
  // In round 0 a start at the centre moves (1.25 + 1.375) x 60 / 240 = 0.65625 in one step, while
  // at the edge only the 1.25 part counts: -350 becomes -349.6875. The two cases around one step
  // pin the rounding: a time 2e-9 s short must not be rounded up to a whole step.
  Case const cases[] = {
      {"no aiming lands at the start", 0, 1, 0, 0},
      {"a negative release is none", 100, -1, -3, 100},
      {"a start beyond the line is clamped", 400, 1, 0, 350},
      {"just short of one step applies none", 0, 1, kStep - 2e-9, 0},
      {"exactly one step applies one", 0, 1, kStep, (1.25 + 1.375) * 60 * kStep},
      {"the edge speed is a x 60", -350, 1, kStep, -350 + 1.25 * 60 * kStep},
      {"moving out at the edge turns at once", -350, -1, kStep, -350},
  };
  for (auto const& c : cases) {
    auto const landing = archeryLanding(0, c.start, c.direction, c.release);
    EXPECT_DOUBLE_EQ(landing.x, c.x) << c.what;
    EXPECT_EQ(landing.y, 0.0) << c.what;
  }
  // 75 s of aiming count as 60 s.
  auto const late = archeryLanding(15, 10, 1, 75);
  auto const sixty = archeryLanding(15, 10, 1, 60);
  EXPECT_EQ(late.x, sixty.x);
  EXPECT_EQ(late.y, sixty.y);
}

TEST(ArcheryAim, TheLiveSweepFrameByFrameMatchesTheReplay) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 20; ++trial) {
    int const round = trial % 16;
    double const start = std::uniform_real_distribution<double>(-350, 350)(rng);
    int const direction = trial % 2 ? 1 : -1;
    Sweep s = archery::newSweep(round, start, direction);
    double aimTime = 0;
    while (aimTime < 5) {
      // Frames of 5 to 30 ms hold 1.2 to 7.2 steps, so the sweep has to carry the unfinished part
      // of a step from frame to frame. It is given the total aiming time, not the frame's length.
      aimTime += std::uniform_real_distribution<double>(0.005, 0.03)(rng);
      archerySweep(s, aimTime);
    }
    auto const landing = archeryLanding(round, start, direction, aimTime);
    // Compared exactly, not nearly: both ways must run the same steps in the same order, however
    // the time was cut into frames. Past 5 s the tremble has begun, so y is tested too.
    EXPECT_EQ(s.x, landing.x);
    EXPECT_EQ(s.y, landing.y);
    EXPECT_LE(std::abs(s.x), 350.0);
    EXPECT_LE(std::abs(s.y), 150.0);
  }
}

TEST(ArcheryAim, SpeedTurnsAndTremble) {
  // At the centre of the last round the aim covers (4.375 + 6.0625) x 60
  // units a second.
  Sweep centre = archery::newSweep(15, 0, 1);
  archerySweep(centre, kStep);
  EXPECT_DOUBLE_EQ(centre.x, (4.375 + 6.0625) * 60 * kStep);

  // Crossing the right edge in a step stops at 350 and turns; the next step
  // moves left.
  Sweep edge = archery::newSweep(0, 349.9, 1);
  // At least 1.25 x 60 / 240 = 0.3125 would be added to 349.9, which passes 350.
  archerySweep(edge, kStep);
  EXPECT_EQ(edge.x, 350);
  EXPECT_EQ(edge.direction, -1);
  archerySweep(edge, 2 * kStep);
  EXPECT_LT(edge.x, 350);

  // Up to two seconds y stays 0; the first trembling step starts from 0.1.
  Sweep steady = archery::newSweep(3, -20, 1);
  archerySweep(steady, 2.0);
  EXPECT_EQ(steady.y, 0.0);
  EXPECT_EQ(steady.amplitude, 0.0);
  archerySweep(steady, 2.0 + kStep);
  EXPECT_DOUBLE_EQ(steady.amplitude, 0.1 * (1 + kStep));
  // The amplitude reaches its cap about 7.3 s after the onset.
  archerySweep(steady, 10.0);
  EXPECT_EQ(steady.amplitude, 150.0);
}

TEST(ArcheryAim, RingsAndPoints) {
  struct Case {
    double distance;
    int level;
    int points;
  };
  // A distance on a ring's border earns the inner ring's points. Each ring costs a point, but the
  // last point spans two widths: at width 16, both 160 (ten widths) and 176 (eleven) earn 1, and
  // anything beyond earns 0. Levels outside 0 to 2 take the nearest level's width.
  Case const cases[] = {
      {0, 0, 10},      {16, 0, 10},      {16.0001, 0, 9}, {144, 0, 2}, {160, 0, 1},
      {176, 0, 1},     {176.0001, 0, 0}, {350, 0, 0},     {12, 1, 10}, {132, 1, 1},
      {132.001, 1, 0}, {9, 2, 10},       {27, 2, 8},      {99, 2, 1},  {99.001, 2, 0},
      {9, 5, 10},      {10, -1, 10},
  };
  for (auto const& c : cases)
    EXPECT_EQ(archeryPoints(c.distance, archeryRingWidth(c.level)), c.points) << c.distance << " at level " << c.level;
  EXPECT_EQ(archeryRingWidth(-3), 16);
  EXPECT_EQ(archeryRingWidth(9), 9);
  EXPECT_EQ(archeryRequirement(0), 15);
  EXPECT_EQ(archeryRequirement(15), 30);
  EXPECT_EQ(archeryLevel("archery_intermediate"), 1);
  // Ids are matched with their case, and an unknown one gives -1.
  EXPECT_EQ(archeryLevel("Archery"), -1);
}

TEST(ArcheryAim, ReleaseTimeAndError) {
  // The error is added and the delay, in milliseconds, taken off: 1.0 + 0.02 - 0.15 = 0.87. A
  // result below zero becomes 0, as in the next check.
  EXPECT_NEAR(archeryReleaseTime(1.0, 0.02, 150), 0.87, 1e-12);
  EXPECT_EQ(archeryReleaseTime(0.05, 0.01, 500), 0.0);
  std::mt19937 rng(3);
  double sum = 0;
  for (int i = 0; i < 5000; ++i) {
    double const e = archeryReleaseError(rng);
    ASSERT_LE(std::abs(e), 0.015);
    sum += e;
  }
  EXPECT_NEAR(sum / 5000, 0.0, 0.001);
}

TEST(ArcheryAim, AimCue) {
  Sweep s;
  s.x = 175;
  s.y = -150;
  auto const cue = archeryAimCue(s);
  EXPECT_FLOAT_EQ(cue.pan, 0.5f);
  EXPECT_FLOAT_EQ(cue.volume, 0.25f);
  EXPECT_FLOAT_EQ(cue.pitch, 0.74f);
  s.x = -350;
  s.y = 0;
  EXPECT_FLOAT_EQ(archeryAimCue(s).volume, 0.0f);
  EXPECT_FLOAT_EQ(archeryAimCue(s).pan, -1.0f);
}

TEST(ArcheryAim, CrowdReaction) {
  struct Case {
    int arrow, points, roundScore, requirement;
    bool finalSolo;
    int kind, strength;
  };
  // Before the last arrow, applause needs both enough points and a requirement still within reach
  // at 10 per arrow left. On the last arrow only the round's total decides, so 2 points that
  // complete the round are still applauded, with strength 6.
  Case const cases[] = {
      {1, 4, 4, 15, false, archery::kApplause, 4},  // still reachable: 4 + 20 >= 15
      {1, 3, 3, 15, false, archery::kOoh, 0},       // too few points
      {2, 9, 9, 20, false, archery::kOoh, 0},       // 9 + 10 < 20
      {3, 2, 15, 15, false, archery::kApplause, 6}, // completes exactly
      {3, 9, 29, 30, false, archery::kOoh, 0},      // one short
      {3, 10, 30, 30, true, archery::kNone, 0},     // the ovation follows
      {3, 10, 30, 30, false, archery::kApplause, 10},
  };
  for (auto const& c : cases) {
    auto const r = archeryCrowdReaction(c.arrow, c.points, c.roundScore, c.requirement, c.finalSolo);
    EXPECT_EQ(r.kind, c.kind) << c.arrow << " " << c.points << " " << c.roundScore;
    EXPECT_EQ(r.strength, c.strength) << c.arrow << " " << c.points << " " << c.roundScore;
  }
}

TEST(ArcheryBotAim, TheOnePassSearchFindsWhatTheReplaysFind) {
  struct Case {
    int round;
    double start;
    int direction;
  };
  // Starts on the edges, just inside them and around the centre, where a turn or a crossing comes
  // at once; the random ones added below cover the rest.
  std::vector<Case> cases{{0, 0, 1},      {0, -350, -1},  {0, 350, 1},    {0, -349.99, 1}, {7, 123.4, -1},
                          {15, 349.9, 1}, {15, -0.01, 1}, {10, 200, -1},  {3, -175, 1},    {15, 0, -1}};
  std::mt19937 rng(11);
  for (int i = 0; i < 30; ++i)
    cases.push_back({static_cast<int>(rng() % 16), std::uniform_real_distribution<double>(-350, 350)(rng),
                     rng() % 2 ? 1 : -1});
  for (auto const& c : cases) {
    double const fast = archeryBotAim(c.round, c.start, c.direction);
    // Exact equality means the fast search must also settle equally good moments the way the plain
    // one does.
    EXPECT_EQ(fast, archeryBotAimPlain(c.round, c.start, c.direction))
        << "round " << c.round << " start " << c.start << " direction " << c.direction;
    EXPECT_GE(fast, 0.3);
    EXPECT_LT(fast, 2.8);
  }
}

}  // namespace
