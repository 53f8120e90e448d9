// What the program believes of the keyboard, and what undoes it: told
// figures stand until another answer (no answer keeps them), a guess is
// made only where nothing is told and goes at the first copy against it,
// and a player stepping through lines at an even pace keeps every press.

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
using From = KeyboardModel::From;

RepeatSettings figures(Millis delay, Millis interval) { return {delay, interval, true}; }

TEST(KeyboardModel, ToldFiguresStandUntilAnotherAnswerAndAGuessOnlyWhereNothingIsTold) {
  KeyboardModel m;
  EXPECT_TRUE(m.guess(figures(1000ms, 700ms)));
  EXPECT_EQ(m.belief(), (KeyboardModel::Belief{figures(1000ms, 700ms), From::Guessed}));
  m.contradict();
  EXPECT_EQ(m.belief(), std::nullopt) << "a copy against the guess undoes it";
  EXPECT_EQ(m.shapeRun(), 2 * KeyboardModel::kShapeRun) << "and the next needs a longer run";

  m.tell(figures(500ms, 33ms));
  m.tell(std::nullopt);  // a display that does not answer
  EXPECT_EQ(m.belief(), (KeyboardModel::Belief{figures(500ms, 33ms), From::Told}));
  EXPECT_FALSE(m.guess(figures(1000ms, 700ms))) << "no guess over what was told";
  EXPECT_EQ(m.figures(), figures(500ms, 33ms));

  // A hold's stream corrects what was told only where it plainly disagrees:
  // its interval at once, its first delay once a second hold shows it.
  m.learn(figures(520ms, 40ms));
  EXPECT_EQ(m.belief()->from, From::Told);
  m.learn(figures(900ms, 33ms));
  EXPECT_EQ(m.belief()->from, From::Told);
  m.learn(figures(910ms, 35ms));
  EXPECT_EQ(m.belief(), (KeyboardModel::Belief{figures(910ms, 35ms), From::Learned}));
  m.learn(figures(500ms, 150ms));
  EXPECT_EQ(m.figures(), figures(500ms, 150ms));

  m.tell(figures(660ms, 40ms));
  EXPECT_EQ(m.belief(), (KeyboardModel::Belief{figures(660ms, 40ms), From::Told})) << "another answer replaces all";
}

TEST(KeyboardModel, ARunsFirstGapIsNoFirstDelayUntilAHoldShowsIt) {
  // A run shows its interval plainly, but its first gap may be a tap's
  // before a hold whose first delay is about its interval.
  KeyboardModel m;
  m.tell(figures(500ms, 33ms));
  EXPECT_TRUE(m.delayShown()) << "what is told is believed whole";
  m.learn(figures(1850ms, 186ms), true, false);
  EXPECT_EQ(m.belief(), (KeyboardModel::Belief{figures(1850ms, 186ms), From::Learned}));
  EXPECT_FALSE(m.delayShown());
  m.learn(figures(1860ms, 180ms), false, false);
  EXPECT_FALSE(m.delayShown()) << "a hold that took its first delay from what was believed shows none";
  m.learn(figures(1870ms, 190ms));
  EXPECT_TRUE(m.delayShown()) << "a hold's own first repeat shows it";
}

TEST(KeyboardModel, TheFirstDelayLearnedIsTheMeanOfTheHoldsThatShowedIt) {
  // Each hold's first gap is moved by its two copies' lateness (a 287 ms
  // delay shows as 257, 317, 290): the mean of them lies near the
  // keyboard's, where a tap's gap is read by it.
  KeyboardModel m;
  m.learn(figures(257ms, 81ms));
  m.learn(figures(317ms, 80ms));
  m.learn(figures(290ms, 82ms));
  EXPECT_EQ(m.learned(), figures(288ms, 81ms));
  EXPECT_TRUE(m.delayShown());

  // A run's first gap is replaced by the first hold that shows the delay.
  KeyboardModel r;
  r.learn(figures(330ms, 81ms), true, false);
  r.learn(figures(270ms, 81ms));
  EXPECT_EQ(r.learned(), figures(270ms, 81ms));
}

// A player listening to each line, then stepping on at an even pace: every
// Enter is a press, acted on at once where the figures are told (but where
// the first repeat would come).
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
      // Told, a tap waits only where the first repeat would come.
      auto const slack = std::chrono::duration_cast<Millis>(KeyRepeats::kGapSlack);
      Millis const gap = i == 0 ? 10s : taps[i] - taps[i - 1];
      Millis wait = told ? 0ms : std::chrono::duration_cast<Millis>(KeyRepeats::kTapWait);
      if (told && std::chrono::abs(gap - told->delay) <= slack) wait = told->interval + slack;
      EXPECT_LE(presses[i].second - taps[i], wait + 5ms) << i;
    }
  }
}

}  // namespace
}  // namespace orv::shell
