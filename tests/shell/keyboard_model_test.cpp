// What the program believes of the keyboard, and what undoes it: told
// figures stand until a hold's own stream shows others or the system
// answers again (no answer keeps them), and a player stepping through
// lines at an even pace keeps every press.

#include "keyboard_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "key_input.h"
#include "told_repeat.h"

namespace orv::shell {
namespace {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

RepeatSettings figures(Millis delay, Millis interval) { return {delay, interval, true}; }

TEST(KeyboardModel, ToldFiguresStandUntilAHoldShowsOthersOrTheSystemAnswersAgain) {
  struct Case {
    char const* what;
    std::optional<RepeatSettings> told;
    std::vector<RepeatSettings> holds;  // what holds showed, in turn
    std::optional<RepeatSettings> believed;
  };
  Case const cases[] = {
      {"nothing known", std::nullopt, {}, std::nullopt},
      {"told", figures(500ms, 33ms), {}, figures(500ms, 33ms)},
      {"a hold showed them", std::nullopt, {figures(640ms, 26ms)}, figures(640ms, 26ms)},
      {"a hold showed them, moved by the link", figures(500ms, 33ms), {figures(560ms, 37ms)}, figures(500ms, 33ms)},
      {"a hold showed another first delay: a stall may have moved its press", figures(500ms, 33ms),
       {figures(910ms, 35ms)}, figures(500ms, 33ms)},
      {"two holds showed it", figures(500ms, 33ms), {figures(910ms, 35ms), figures(880ms, 34ms)}, figures(880ms, 34ms)},
      {"a hold showed another interval", figures(500ms, 60ms), {figures(510ms, 40ms)}, figures(500ms, 40ms)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    KeyboardModel m;
    m.tell(c.told);
    for (RepeatSettings const& h : c.holds) m.learn(h);
    m.tell(std::nullopt);  // a display that does not answer keeps all
    EXPECT_EQ(m.figures(), c.believed);
    m.tell(c.told);  // the same answer again changes nothing
    EXPECT_EQ(m.figures(), c.believed);
    m.tell(figures(660ms, 40ms));
    EXPECT_EQ(m.figures(), figures(660ms, 40ms)) << "another answer replaces what a hold showed";
  }
}

TEST(KeyboardModel, EvenStepsThroughLinesAreEachAPress) {
  std::vector<Millis> const taps = {0ms, 1000ms, 1700ms, 2400ms, 3100ms, 3800ms};
  for (std::optional<RepeatSettings> const told :
       {std::optional<RepeatSettings>(), std::optional(figures(500ms, 33ms)), std::optional(figures(660ms, 40ms)),
        std::optional(figures(250ms, 33ms))}) {
    SCOPED_TRACE(told ? std::to_string(told->delay.count()) + "/" + std::to_string(told->interval.count()) : "not told");
    KeyInput input;
    input.setRepeatSource(toldRepeat(told));
    std::vector<std::pair<Millis, Millis>> presses;  // made, given
    auto take = [&](std::vector<TermEvent> const& events, Millis now) {
      for (TermEvent const& e : events)
        if (e.type == TermEvent::Type::Key && e.key.kind == KeyKind::Press)
          presses.push_back({std::chrono::duration_cast<Millis>(e.at - KeyInput::Time{}), now});
    };
    std::size_t next = 0;
    for (Millis now = 0ms; now <= 6000ms; now += 5ms) {
      if (next < taps.size() && taps[next] == now) take(input.feed("\r", KeyInput::Time{} + taps[next++]), now);
      take(input.expire(KeyInput::Time{} + now), now);
    }
    ASSERT_EQ(presses.size(), taps.size());
    for (std::size_t i = 0; i < taps.size(); ++i) {
      EXPECT_EQ(presses[i].first, taps[i]) << i;
      // Told, a tap waits only where the first repeat would come, until
      // the stream could show itself.
      auto const slack = std::chrono::duration_cast<Millis>(KeyRepeats::kGapSlack);
      Millis const gap = i == 0 ? 10s : taps[i] - taps[i - 1];
      Millis wait = told ? 0ms : std::chrono::duration_cast<Millis>(KeyRepeats::kTapWait);
      if (told && std::chrono::abs(gap - told->delay) <= slack)
        wait = std::chrono::duration_cast<Millis>(KeyRepeats::showing(told->interval));
      // ... or off it by a loaded machine's lateness, for the next of a
      // stream quicker than a hand (700 ms after a tap, told 660/40).
      else if (told && told->interval < KeyRepeats::kQuickestTap &&
               std::chrono::abs(gap - told->delay) <= KeyRepeats::kHoldSlack)
        wait = told->interval + slack;
      // (Any key waits a bunch's reach for copies read just after it.)
      wait = std::max(wait, std::chrono::duration_cast<Millis>(KeyInput::kBunch + 1ms));
      EXPECT_LE(presses[i].second - taps[i], wait + 5ms) << i;
    }
  }
}

}  // namespace
}  // namespace orv::shell
