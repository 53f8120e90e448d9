// The stands of an archery match as they are heard: which applause answers
// an arrow, the two "ooh" recordings in turn, the crowd quietened and
// brought back, and the winner's ovation around the stands.

#include "games/archery/crowd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "archery_fixture.h"

namespace orv::test {
namespace {

std::string applause(int n) { return "Archery/" + archeryNumbered("applause_", n); }

class CrowdTest : public ArcheryTest {
 protected:
  // The loudest sample of the mix over `seconds`, in 50 ms pulls.
  float over(double seconds) {
    float top = 0;
    for (double s = 0; s < seconds; s += 0.05) top = std::max(top, peak(2400));
    return top;
  }
};

TEST_F(CrowdTest, TheApplauseIsSizedByTheArrowBetweenFourAndTen) {
  // Each applause file is a tone of its own level: the level heard names the file.
  for (int n = 4; n <= 10; ++n) loud(applause(n), 0.04f * static_cast<float>(n));
  struct Case {
    int strength;
    int file;
  };
  Case const cases[] = {{1, 4}, {4, 4}, {6, 6}, {9, 9}, {10, 10}, {14, 10}};
  std::vector<float> heard;
  for (auto const& c : cases) {
    archeryReaction(ctx, {archery::kApplause, c.strength});
    heard.push_back(over(0.3));
  }
  float const unit = heard[4] / 10;  // the level of file 10, per step
  ASSERT_GT(unit, 0);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_NEAR(heard[i] / unit, cases[i].file, 0.1) << "strength " << cases[i].strength;
}

TEST_F(CrowdTest, TheTwoOohsAlternate) {
  loud("Archery/crowd_ooh_01", 0.2f);
  loud("Archery/crowd_ooh_02", 0.4f);
  std::vector<float> heard;
  for (int i = 0; i < 4; ++i) {
    archeryReaction(ctx, {archery::kOoh, 0});
    heard.push_back(over(0.3));
  }
  EXPECT_GT(std::fabs(heard[0] - heard[1]), 0.05f) << "one, then the other";
  EXPECT_NEAR(heard[0], heard[2], 0.01f);
  EXPECT_NEAR(heard[1], heard[3], 0.01f);
  EXPECT_EQ(logLines("archery: the crowd's reaction, ooh").size(), 4u);

  archeryReaction(ctx, {archery::kNone, 0});
  EXPECT_LT(over(0.3), 0.01f) << "no answer is silence";
  EXPECT_EQ(logLines("archery: the crowd's reaction, none").size(), 1u);
}

TEST_F(CrowdTest, TheStandsQuietenForTheAimAndComeBack) {
  loud("Archery/crowd", 0.5f);
  std::unique_ptr<Sound> first, second;
  archeryLoadStands(ctx, first, second);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  archeryStartStands(first.get(), second.get());
  float const full = over(0.2);
  ASSERT_GT(full, 0.05f);
  over(1.0);
  EXPECT_NEAR(over(0.2), full, 0.02f) << "the crowd loops";

  archeryFadeStands(first.get(), second.get(), 0.15f, 0.5);
  over(0.6);
  EXPECT_NEAR(over(0.2), 0.15f * full, 0.02f);
  archeryStartStands(first.get(), second.get());
  EXPECT_NEAR(over(0.2), 0.15f * full, 0.02f) << "already playing: left as it is";
  archeryFadeStands(first.get(), second.get(), 1.0f, 1.0);
  over(1.1);
  EXPECT_NEAR(over(0.2), full, 0.02f);
}

TEST_F(CrowdTest, TheOvationEndsWithTheSixthCheerAfterTheTrumpet) {
  loud("Archery/cheer_06");
  archeryOvation(ctx);
  EXPECT_LT(over(0.7), 0.005f) << "the sixth cheer comes 0.75 s after the first";
  EXPECT_GT(over(0.3), 0.03f) << "far off in the stands, but heard";
}

TEST_F(CrowdTest, TheOvationOpensWithTheTrumpet) {
  loud("Archery/trumpet");
  archeryOvation(ctx);
  EXPECT_GT(peak(2400), 0.1f);
}

}  // namespace
}  // namespace orv::test
