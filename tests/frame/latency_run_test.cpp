#include "frame/latency_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/menu_screen.h"
#include "frame_fixture.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

constexpr int kRate = 48000;

class LatencyRunTest : public FrameTest {
 protected:
  LatencyRunTest() {
    writeFile(app / "Lang" / "en.txt", readFile(app / "Lang" / "en.txt") +
                                           "latency.title = Latency\n"
                                           "latency.start = Start\n"
                                           "latency.reset = Reset {n}\n"
                                           "latency.reset_done = Reset done\n"
                                           "latency.intro = Intro\n"
                                           "latency.too_few = Too few {n}\n"
                                           "latency.irregular = Irregular\n"
                                           "latency.early = Early {n}\n"
                                           "latency.result = Late {n}\n"
                                           "latency.saved = Saved {n}\n"
                                           "latency.again = Again\n");
    lang.load("en");
    settings.latencyMs = 42;
    settings.save();
    ctx.push(probe("below"));
  }

  MenuScreen& openMenu() {
    auto menu = makeLatencyTest(ctx);
    auto& ref = dynamic_cast<MenuScreen&>(*menu);
    ctx.push(std::move(menu));
    return ref;
  }

  // Opens the menu, starts a run screen from it and starts the run at once,
  // at the current time.
  void startRun() {
    openMenu();
    press(actions::Activate);
    press(actions::Activate);
    drain();
    output.calls.clear();
    runStart = now;
  }

  double beat(int k) const { return runStart + 1.0 + 0.6 * k; }

  // One frame of `seconds`. Key presses until the next frame are dated at
  // the frame's start, as if pressed at once.
  void frame(double seconds) {
    ctx.update(seconds);
    now += seconds;
    ctx.lastUpdate = std::chrono::steady_clock::now() + 1h;
  }

  void runTo(double t) {
    while (t - now > 1e-12) frame(std::min(0.01, t - now));
  }

  // Presses Space at `offset` seconds from each beat in `which`.
  void answer(std::vector<int> const& which, double offset) {
    for (int k : which) {
      runTo(beat(k) + offset);
      press(actions::Select);
    }
  }

  // Waits past the end of the run and returns what the evaluation said.
  Strings evaluation() {
    runTo(beat(11) + 0.61);
    drain();
    return spoken();
  }

  double now = 0;
  double runStart = 0;
};

std::vector<int> const kMeasured{4, 5, 6, 7, 8, 9, 10, 11};

TEST_F(LatencyRunTest, MenuStartsARunOrResetsTheDelay) {
  MenuScreen& menu = openMenu();
  Display d;
  menu.display(ctx, d);
  EXPECT_EQ(d.title, "Latency");
  EXPECT_EQ(d.lines, (Strings{"Start", "Reset 42"}));
  EXPECT_EQ(d.selected, 0);

  press(actions::Down);
  drain();
  output.calls.clear();
  press(actions::Activate);
  drain();
  EXPECT_EQ(settings.latencyMs, 0);
  Settings::flush();
  Settings stored;
  stored.load();
  EXPECT_EQ(stored.latencyMs, 0);
  EXPECT_EQ(spoken(), (Strings{"Reset done"}));
  EXPECT_EQ(logLines("latency test:"), (Strings{"latency test: reset to 0 ms"}));
  Display after;
  menu.display(ctx, after);
  EXPECT_EQ(after.lines[1], "Reset 0");

  press(actions::Up);
  press(actions::Activate);
  ASSERT_NE(ctx.screens.back().get(), &menu);
  EXPECT_EQ(ctx.screens.back()->title(ctx), "Latency");
}

TEST_F(LatencyRunTest, RunBeginsOnceTheIntroductionIsSpoken) {
  openMenu();
  press(actions::Activate);
  press(actions::Select);  // no run yet: not a press
  drain();
  EXPECT_EQ(spoken().back(), "Intro");
  output.calls.clear();
  answer(kMeasured, 0.08);
  EXPECT_EQ(evaluation(), (Strings{"Late 80", "Saved 80", "Again"}));
  EXPECT_EQ(logLines("latency test:"),
            (Strings{"latency test: 8 presses with the beats (8 in all), median 80 ms, spread 0 ms"}));

  // Help repeats the introduction; it starts nothing.
  output.calls.clear();
  press(actions::Help);
  drain();
  EXPECT_EQ(spoken(), (Strings{"Intro"}));
}

TEST_F(LatencyRunTest, MedianDelayOfMeasuredBeatsBecomesTheSetting) {
  struct Case {
    double offset;
    Strings said;
    int stored;
  };
  for (auto const& c : {Case{0.08, {"Late 80", "Saved 80", "Again"}, 80},
                        Case{-0.02, {"Early 20", "Saved 0", "Again"}, 0},
                        Case{0.3, {"Late 300", "Saved 300", "Again"}, 300},
                        Case{0.0, {"Late 0", "Saved 0", "Again"}, 0}}) {
    settings.latencyMs = 42;
    startRun();
    answer(kMeasured, c.offset);
    EXPECT_EQ(evaluation(), c.said) << c.offset;
    EXPECT_EQ(settings.latencyMs, c.stored) << c.offset;
    Settings::flush();
    Settings stored;
    stored.load();
    EXPECT_EQ(stored.latencyMs, c.stored) << c.offset;
    press(actions::Back);
  }
}

TEST_F(LatencyRunTest, LeadInBeatsAreNotMeasuredButTheirPressesAreCounted) {
  startRun();
  answer({0, 1, 2, 3}, 0.2);
  answer(kMeasured, 0.05);
  EXPECT_EQ(evaluation(), (Strings{"Late 50", "Saved 50", "Again"}));
  EXPECT_EQ(logLines("latency test:"),
            (Strings{"latency test: 8 presses with the beats (12 in all), median 50 ms, spread 0 ms"}));
}

TEST_F(LatencyRunTest, PressIsDatedBetweenFrames) {
  startRun();
  for (int k : kMeasured) {
    runTo(beat(k) + 0.05);
    // The key came 30 ms after the frame began, whatever time passes here
    // before the press: the frame began over a second ago, which counts as
    // a second (a host stopped longer was paused), and the key was made
    // 970 ms before now.
    ctx.lastUpdate = std::chrono::steady_clock::now() - 1h;
    ctx.inputAge = 0.97;
    press(actions::Select);
  }
  ctx.inputAge = 0;
  EXPECT_EQ(evaluation(), (Strings{"Late 80", "Saved 80", "Again"}));
}

TEST_F(LatencyRunTest, FewMatchedBeatsChangeNothing) {
  startRun();
  answer({4, 5, 6, 7, 8}, 0.08);
  // Held keys repeat; repeats are not presses.
  for (int k : {9, 10, 11}) {
    runTo(beat(k) + 0.08);
    press(actions::Select, true);
  }
  // Far from every beat.
  runTo(beat(11) + 0.4);
  press(actions::Select);
  EXPECT_EQ(evaluation(), (Strings{"Too few 5", "Again"}));
  EXPECT_EQ(settings.latencyMs, 42);
  EXPECT_EQ(logLines("latency test:"),
            (Strings{"latency test: 5 presses with the beats (6 in all), median 80 ms, spread 0 ms"}));
}

TEST_F(LatencyRunTest, SixMatchedBeatsAreEnough) {
  startRun();
  answer({4, 5, 6, 7, 8, 9}, 0.08);
  EXPECT_EQ(evaluation(), (Strings{"Late 80", "Saved 80", "Again"}));
}

TEST_F(LatencyRunTest, IrregularPressesChangeNothing) {
  struct Case {
    double early, late;  // alternating offsets, median 0.04
    Strings said;
    int stored;
  };
  for (auto const& c : {Case{0.0, 0.08, {"Irregular", "Again"}, 42},  // spread 40 ms
                        Case{0.01, 0.07, {"Late 40", "Saved 40", "Again"}, 40}}) {  // 30 ms
    settings.latencyMs = 42;
    startRun();
    for (int k : kMeasured) answer({k}, k % 2 == 0 ? c.early : c.late);
    EXPECT_EQ(evaluation(), c.said) << c.early;
    EXPECT_EQ(settings.latencyMs, c.stored) << c.early;
    press(actions::Back);
  }
}

TEST_F(LatencyRunTest, ActivateAfterARunStartsAnotherFromTheCurrentTime) {
  startRun();
  answer(kMeasured, 0.3);
  EXPECT_EQ(evaluation(), (Strings{"Late 300", "Saved 300", "Again"}));

  output.calls.clear();
  press(actions::Activate);
  runStart = now;
  answer(kMeasured, 0.1);
  EXPECT_EQ(evaluation(), (Strings{"Late 100", "Saved 100", "Again"}));
}

TEST_F(LatencyRunTest, RefreshDuringARunKeepsItGoing) {
  startRun();
  answer({4, 5, 6}, 0.08);
  ctx.screens.back()->refresh(ctx);
  answer({7, 8, 9, 10, 11}, 0.08);
  EXPECT_EQ(evaluation(), (Strings{"Late 80", "Saved 80", "Again"}));

  // Between runs a refresh presents the screen again.
  output.calls.clear();
  ctx.screens.back()->refresh(ctx);
  drain();
  EXPECT_EQ(spoken(), (Strings{"Intro"}));
}

TEST_F(LatencyRunTest, BackDuringARunStopsItAndItsClicks) {
  startRun();
  answer({4, 5, 6, 7, 8, 9}, 0.08);
  runTo(beat(10) - 0.05);  // the next click is already scheduled
  output.calls.clear();
  press(actions::Back);
  ASSERT_EQ(ctx.screens.size(), 2u);
  EXPECT_NE(dynamic_cast<MenuScreen*>(ctx.screens.back().get()), nullptr) << "back in the menu";
  EXPECT_EQ(peak(kRate / 5), 0.0f);

  drain();
  output.calls.clear();
  runTo(20);
  drain();
  EXPECT_TRUE(spoken().empty());
  EXPECT_TRUE(logLines("latency test:").empty());
  EXPECT_EQ(settings.latencyMs, 42);
}

// Frames of uneven length, with the mix pulled in step with them as a sound
// card would: every click must still begin on its beat's sample.
TEST_F(LatencyRunTest, ClicksSoundOnTheirBeatsToTheSample) {
  startRun();
  std::vector<float> mix;  // left channel
  int const framesPerStep[] = {600, 1680, 480, 2400, 96};
  for (int i = 0; now < 8.2; ++i) {
    int const frames = framesPerStep[i % 5];
    auto const part = backend->pull("", static_cast<unsigned>(frames));
    ASSERT_EQ(part.size(), 2u * static_cast<unsigned>(frames));
    for (int f = 0; f < frames; ++f) mix.push_back(part[2 * f]);
    frame(static_cast<double>(frames) / kRate);
  }

  // Onsets: a sound after at least 100 ms of silence.
  std::vector<long> onsets;
  long lastSound = -kRate;
  for (long i = 0; i < static_cast<long>(mix.size()); ++i) {
    if (mix[i] == 0.0f) continue;
    if (i - lastSound > kRate / 10) onsets.push_back(i);
    lastSound = i;
  }
  ASSERT_EQ(onsets.size(), 12u);
  for (int k = 0; k < 12; ++k) {
    // The click's first sample is sin(0) = 0: it is heard from the second.
    long const expected = std::lround(beat(k) * kRate) + 1;
    EXPECT_LE(std::labs(onsets[k] - expected), 1) << "beat " << k;
  }

  // Low clicks lead in, high ones are measured: count the rising zero
  // crossings of each click's 30 ms.
  auto cycles = [&](int k) {
    long const from = onsets[k];
    int rising = 0;
    for (long i = from; i < from + kRate * 3 / 100 - 1; ++i)
      if (mix[i] <= 0 && mix[i + 1] > 0) ++rising;
    return rising;
  };
  EXPECT_NEAR(cycles(0), 660 * 0.03, 2);
  EXPECT_NEAR(cycles(3), 660 * 0.03, 2);
  EXPECT_NEAR(cycles(4), 1320 * 0.03, 2);
  EXPECT_NEAR(cycles(11), 1320 * 0.03, 2);
}

}  // namespace
}  // namespace orv::test
