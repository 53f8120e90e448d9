// A solo archery match at each level played to its end through the host
// interface, by a host that reports key releases (the shoot key is held
// through the draw and the aim) and by one that does not (a press draws, the
// next shoots). Each arrow scores what the aim model gives for the aim heard
// at the moment of release.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "frame/input.h"
#include "games/archery/aim_model.h"
#include "games/archery/sweep_step.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;
using Clock = std::chrono::steady_clock;

struct Way {
  char const* level;  // the level's menu line
  char const* id;     // the level's game id
  bool presses;       // the host reports no key releases
};

class ArcheryKeys : public ::testing::TestWithParam<Way> {};

orv_target target(TestHost& host) {
  orv_target t{};
  orv_display_get_target(host.handle(), &t);
  return t;
}

bool over(TestHost& host) { return host.log().find("archery offline: over") != std::string::npos; }

// How far the aim may move between the aim shown at the release and where
// the referee lands the arrow: the time since the frame, the referee's
// release error and one sweep step, at the sweep's fastest and with the
// tremble at its largest by then.
double slack(int round, double aimed, double sinceFrame) {
  double const dt = std::min(sinceFrame, 0.05) + 0.015 + orv::archery::kStep;
  orv::archery::SweepSpeed const speed = orv::archery::sweepSpeed(round);
  double const across = (speed.a + speed.k) * 60;
  double const trembling = aimed + dt - orv::archery::kTrembleOnset;
  double const amplitude = trembling > 0 ? std::min(0.1 * std::exp(trembling) + 0.1, orv::archery::kTrembleCap) : 0;
  return dt * (across + 10 * amplitude);
}

TEST_P(ArcheryKeys, AMatchPlaysToItsEndAndScoresTheAimAtTheRelease) {
  Way const way = GetParam();
  TestHost host;
  if (way.presses) orv_set_key_releases(host.handle(), 0);
  host.start();
  host.press(orv::actions::Activate);
  host.tick();
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.games")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.table_create")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.category_skill")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("archery.game")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase(way.level)));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.table_start")));
  std::string const title = host.phrase((std::string(way.id) + ".name").c_str());
  ASSERT_EQ(host.display().title, title);
  double const ring = orv::archeryRingWidth(orv::archeryLevel(way.id));

  int arrows = 0;
  int waits = 0;
  while (!over(host)) {
    ASSERT_LE(arrows, orv::archery::kRounds * orv::archery::kArrowsPerRound);
    // Draw: held, or one press (whose release the host sends at once).
    host.down(orv::actions::Activate);
    if (way.presses) host.up(orv::actions::Activate);
    bool aiming = false;
    for (int i = 0; i < 600 && !aiming; ++i) {
      host.tick(0.005);
      aiming = target(host).aiming != 0;
    }
    if (!aiming) {  // not the player's turn yet
      if (!way.presses) host.up(orv::actions::Activate);
      host.tick(0.05, 10);
      ASSERT_LT(++waits, 20);
      continue;
    }
    waits = 0;

    // Aim: let go, or press again, when the aim is heard in the centre.
    orv_target aim = target(host);
    int const before = aim.total;
    int const round = aim.round - 1;
    double aimed = 0;
    Clock::time_point frame = Clock::now();
    while (std::hypot(aim.x, aim.y) > ring / 2 && aimed < 20) {
      frame = Clock::now();
      host.tick(0.005);
      aimed += 0.005;
      aim = target(host);
      ASSERT_TRUE(aim.aiming) << "the bow stays drawn";
    }
    if (way.presses) {
      host.press(orv::actions::Activate);
    } else {
      host.up(orv::actions::Activate);
    }
    double const since = std::chrono::duration<double>(Clock::now() - frame).count();
    host.tick(0.005);
    ++arrows;
    int const points = target(host).total - before;
    double const distance = std::hypot(aim.x, aim.y);
    double const off = slack(round, aimed, since);
    EXPECT_GE(points, orv::archeryPoints(distance + off, ring))
        << "arrow " << arrows << " at " << distance << " in round " << round + 1;
    EXPECT_LE(points, orv::archeryPoints(std::max(distance - off, 0.0), ring))
        << "arrow " << arrows << " at " << distance << " in round " << round + 1;
  }
  EXPECT_GE(arrows, 3);
  EXPECT_EQ(arrows % 3, 0) << "every round shot to its third arrow";
  ASSERT_TRUE(host.tickUntil([&] { return host.display().title != title; }, 60)) << "the match screen closes";
}

INSTANTIATE_TEST_SUITE_P(EachLevel, ArcheryKeys,
                         ::testing::Values(Way{"platform.level_beginner", "archery", false},
                                           Way{"platform.level_beginner", "archery", true},
                                           Way{"platform.level_intermediate", "archery_intermediate", false},
                                           Way{"platform.level_intermediate", "archery_intermediate", true},
                                           Way{"platform.level_advanced", "archery_advanced", false},
                                           Way{"platform.level_advanced", "archery_advanced", true}),
                         [](auto const& info) {
                           return std::string(info.param.id) + (info.param.presses ? "_Presses" : "_Holds");
                         });

}  // namespace
