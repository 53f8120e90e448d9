// What the audio libraries' lines leave in the log while a device stays
// away: the first failure in full, then changes only, and at most one line a
// minute about the repeats.

#include "audio/audio_diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::test {
namespace {

using audio::DiagnosticFilter;
using Lines = std::vector<std::string>;

// The ALSA lines of one look for devices on a machine without a card.
Lines noCard() {
  Lines burst;
  for (int i = 0; i < 21; ++i) burst.push_back("audio: ALSA: confmisc.c:" + std::to_string(700 + i) + " cannot find card");
  return burst;
}

// Feeds one burst at `seconds`; what was logged.
Lines feed(DiagnosticFilter& filter, Lines const& burst, double seconds) {
  Lines out;
  for (std::string const& line : burst) {
    Lines const logged = filter.pass(line, seconds);
    out.insert(out.end(), logged.begin(), logged.end());
  }
  return out;
}

bool isRepeatLine(std::string const& line) { return line.rfind("audio: the same messages", 0) == 0; }

TEST(DiagnosticFilter, ADeviceAwayForHalfAnHourLeavesAFewLinesOnly) {
  DiagnosticFilter filter;
  Lines const burst = noCard();
  EXPECT_EQ(feed(filter, burst, 0), burst) << "the first failure in full";
  Lines later;
  for (double t = 5; t <= 32 * 60; t += 5) {
    Lines const logged = feed(filter, burst, t);
    later.insert(later.end(), logged.begin(), logged.end());
  }
  EXPECT_LE(later.size(), 32u);
  EXPECT_GE(later.size(), 31u) << "still told once a minute";
  for (std::string const& line : later) EXPECT_TRUE(isRepeatLine(line)) << line;
  EXPECT_EQ(later.front(), "audio: the same messages of the audio libraries again: 232 lines in 60 s");
}

TEST(DiagnosticFilter, ChangesAreToldAtOnce) {
  struct Case {
    char const* name;
    double at;      // when the next burst comes after the failure at 0 and 5 s
    Lines burst;
    Lines logged;
  };
  Lines const burst = noCard();
  Lines withOther = burst;
  withOther.push_back("audio: ALSA: pcm.c:2666 unknown PCM default");
  Case const cases[] = {
      {"the same failure soon after", 10, burst, {}},
      {"another error", 10, withOther,
       {"audio: the same messages of the audio libraries again: 42 lines in 10 s",
        "audio: ALSA: pcm.c:2666 unknown PCM default"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    DiagnosticFilter filter;
    feed(filter, burst, 0);
    feed(filter, burst, 5);
    EXPECT_EQ(feed(filter, c.burst, c.at), c.logged);
  }

  // The device came back (no lines for a while), then went away again: the
  // new failure is told in full, after the count of the old one's repeats.
  DiagnosticFilter filter;
  feed(filter, burst, 0);
  feed(filter, burst, 5);
  Lines const again = feed(filter, burst, 120);
  ASSERT_EQ(again.size(), burst.size() + 1);
  EXPECT_EQ(again.front(), "audio: the same messages of the audio libraries again: 21 lines in 5 s");
  EXPECT_EQ(Lines(again.begin() + 1, again.end()), burst);
}

}  // namespace
}  // namespace orv::test
