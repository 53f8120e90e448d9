/*
 * Steps the context's turn deadline with invented frame times, so seconds of countdown pass
 * without waiting. `start` sets the time left and marks the points that already lie behind it;
 * `update` takes time off and gives the signals for the points it crosses. The tests read the
 * result from the deadline's fields, from how loud the mix is, and from the lines spoken.
 */
#include "frame/deadline.h"

#include <gtest/gtest.h>

#include "base/paths.h"
#include "frame_fixture.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;

class DeadlineTest : public FrameTest {
 protected:
  DeadlineTest() {
    // The lines must be in the file before `load` reads it. The two texts differ so that a test
    // can tell which one was picked for a player at the window or away.
    writeFile(app / "Lang" / "en.txt", readFile(app / "Lang" / "en.txt") +
                                           "platform.time_left_10 = Ten seconds left\n"
                                           "platform.time_left_10_away = Ten seconds left, come back\n");
    lang.load("en");
  }

  // Steps the deadline to each whole second from `from` down to 0 and
  // returns the seconds in which the mix was loud.
  std::vector<int> audibleSeconds(int from) {
    std::vector<int> loudAt;
    for (int s = from; s >= 0; --s) {
      // The step is whatever is missing to the whole second, so a start at 3.5 takes 0.5 to reach
      // 3 and then 1.0 each time.
      deadline.update(ctx, deadline.remaining - s);
      if (peak() > 0.1f) loudAt.push_back(s);
      audio.update();
    }
    return loudAt;
  }

  // This is the context's own deadline, so `ctx.update` steps it too.
  Deadline& deadline = ctx.deadline;
};

// Without a game voice the countdown gives low beeps at 5 and 4 s and high
// ones at 3, 2 and 1 s, each only for a second not yet passed at the start.
TEST_F(DeadlineTest, LowBeepsAtFiveAndFour) {
  // With the low beep alone made loud, the high ones at 3, 2 and 1 s do not enter the list, which
  // proves which sound was used.
  loud("Menus/beep_low");
  deadline.start(8, nullptr);
  EXPECT_EQ(audibleSeconds(7), (std::vector<int>{5, 4}));
  EXPECT_FALSE(deadline.running);

  deadline.start(3.5, nullptr);
  // 4 stands for "signalled down to 4", so the next beep due is the one at 3.
  EXPECT_EQ(deadline.lastBeep, 4);
  EXPECT_TRUE(audibleSeconds(3).empty());
}

TEST_F(DeadlineTest, HighBeepsAtThreeTwoOne) {
  loud("Menus/beep_high");
  deadline.start(8, nullptr);
  EXPECT_EQ(audibleSeconds(7), (std::vector<int>{3, 2, 1}));

  deadline.start(3.5, nullptr);
  EXPECT_EQ(audibleSeconds(3), (std::vector<int>{3, 2, 1}));
}

// The clock's point is 13 s and the warning's 10 s; a turn that starts at or below one has it
// marked as done. `lastBeep` fits the time rounded up and capped at 6: 5.5 gives 6, 3.5 gives 4. A
// negative time is kept in `remaining` as it is, but counts as 0 for the beeps.
TEST_F(DeadlineTest, StartSetsThePointsAlreadyPassed) {
  struct Case {
    double seconds;
    bool running, tickStarted, warned;
    int lastBeep;
  };
  for (auto const& c : {Case{30, true, false, false, 6}, Case{13, true, true, false, 6},
                        Case{10, true, true, true, 6}, Case{5.5, true, true, true, 6},
                        Case{3.5, true, true, true, 4}, Case{0, false, true, true, 0},
                        Case{-2, false, true, true, 0}}) {
    deadline.start(c.seconds, nullptr);
    EXPECT_EQ(deadline.running, c.running) << c.seconds;
    EXPECT_EQ(deadline.remaining, c.seconds);
    EXPECT_EQ(deadline.tickStarted, c.tickStarted) << c.seconds;
    EXPECT_EQ(deadline.warned, c.warned) << c.seconds;
    EXPECT_EQ(deadline.lastBeep, c.lastBeep) << c.seconds;
  }
}

// Eight seconds lie below both points, so neither signal is due even though the player is away.
// Ten steps of 1 s carry the turn past its end.
TEST_F(DeadlineTest, TurnOfEightSecondsNeitherTicksNorWarns) {
  ctx.windowActive = false;
  loud("Menus/ticktock");
  deadline.start(8, nullptr);
  for (int i = 0; i < 10; ++i) deadline.update(ctx, 1.0);
  drain();
  EXPECT_TRUE(spoken().empty());
  EXPECT_EQ(deadline.ticktock, nullptr);
}

TEST_F(DeadlineTest, ClockTicksFromThirteenSecondsOnlyWhileAway) {
  loud("Menus/ticktock");
  ctx.windowActive = false;
  deadline.start(20, nullptr);
  deadline.update(ctx, 6.5);  // 13.5
  EXPECT_EQ(deadline.ticktock, nullptr);
  deadline.update(ctx, 0.5);  // 13
  ASSERT_NE(deadline.ticktock, nullptr);
  EXPECT_TRUE(deadline.ticktock->isPlaying());
  EXPECT_GT(peak(), 0.1f);

  // The return to the window at 12.5 s drops the clock. Leaving again at 12 s does not bring it
  // back, because its point was passed once and stays marked until the next start.
  ctx.windowActive = true;
  deadline.update(ctx, 0.5);
  EXPECT_EQ(deadline.ticktock, nullptr) << "silent once the player is back";
  ctx.windowActive = false;
  deadline.update(ctx, 0.5);
  EXPECT_EQ(deadline.ticktock, nullptr) << "and not again in this turn";

  // The warning follows the window at the moment it is due.
  deadline.update(ctx, 2);  // 10
  drain();
  EXPECT_EQ(spoken(), (Strings{"Ten seconds left, come back"}));

  // The same turn with the player at the window: 20 - 7 = 13 starts no clock, and the step to 10
  // gives the plain warning.
  output.calls.clear();
  ctx.windowActive = true;
  deadline.start(20, nullptr);
  deadline.update(ctx, 7);
  EXPECT_EQ(deadline.ticktock, nullptr) << "no clock for a player at the window";
  deadline.update(ctx, 3);
  drain();
  EXPECT_EQ(spoken(), (Strings{"Ten seconds left"}));
}

TEST_F(DeadlineTest, WarningInterruptsSpeech) {
  deadline.start(11, nullptr);
  ctx.topVoice().say("a long sentence the warning cuts short");
  // 11 - 1.5 = 9.5 crosses ten. Speech has not run since the sentence was queued, so the sentence
  // is dropped before a word of it is said.
  deadline.update(ctx, 1.5);
  drain();
  EXPECT_EQ(spoken(), (Strings{"Ten seconds left"}));
}

// The move made (the turn stopped) just after the warning came: it is cut
// where it is, or never begun, and what answers the move is not held.
TEST_F(DeadlineTest, TheWarningIsNotSaidOnceTheMoveIsMade) {
  for (bool begun : {false, true}) {
    deadline.start(11, nullptr);
    ctx.topVoice().say("the dealer's line before it");
    deadline.update(ctx, 1.5);
    // One speech step begins the warning, so `stop` has to cut it; without the step it is still
    // waiting and has to be taken out of the queue.
    if (begun) ctx.speech->update(0.01);
    ASSERT_EQ(ctx.speech->saying("Ten seconds left"), begun);
    deadline.stop();
    ctx.topVoice().say("You bet 10.");
    ctx.speech->update(0.01);
    EXPECT_FALSE(ctx.speech->willSay("Ten seconds left")) << begun;
    drain();
    Strings const said = spoken();
    // Only the last line is compared, because a warning already begun stays in the record of
    // spoken lines.
    EXPECT_EQ(said.back(), "You bet 10.") << begun;
  }
}

TEST_F(DeadlineTest, GameVoiceReplacesTheBeepsAndNullIsSilence) {
  // Both beeps are made loud so that one played in place of the silent second would be noticed.
  loud("Menus/beep_low");
  loud("Menus/beep_high");
  loud("Voice/count");
  std::vector<int> asked;
  // The return type is spelled out because nullptr and the sound pointer would otherwise be
  // deduced as different types.
  deadline.start(6, [&](Context& c, int second) -> std::unique_ptr<Sound> {
    asked.push_back(second);
    if (second == 5) return nullptr;
    auto voice = c.audio->load(paths::sound("Voice/count"), Bus::Notifications, false);
    voice->play();
    return voice;
  });
  EXPECT_EQ(audibleSeconds(5), (std::vector<int>{4, 3, 2, 1})) << "silence at 5 s, not a beep";
  // The function is asked for 5 too: a null answer counts as that second's signal, and it is not
  // asked again.
  EXPECT_EQ(asked, (std::vector<int>{5, 4, 3, 2, 1}));
}

TEST_F(DeadlineTest, StopSilencesTheCountdownAndKeepsTheTimeLeft) {
  loud("Voice/count");
  int calls = 0;
  deadline.start(4, [&](Context& c, int) {
    ++calls;
    auto voice = c.audio->load(paths::sound("Voice/count"), Bus::Notifications, false);
    // A looping voice cannot end by itself, so the silence measured after `stop` has to come from
    // `stop`.
    voice->setLooping(true);
    voice->play();
    return voice;
  });
  deadline.update(ctx, 1.0);
  ASSERT_NE(deadline.beep, nullptr);
  EXPECT_GT(peak(), 0.1f);
  Sound const* first = deadline.beep.get();
  deadline.update(ctx, 1.0);
  EXPECT_NE(deadline.beep.get(), first) << "each second's voice replaces the last";

  deadline.stop();
  EXPECT_FALSE(deadline.running);
  EXPECT_EQ(deadline.beep, nullptr);
  // 4 less two steps of 1 s. The update after the stop must neither take time off nor ask for a
  // voice, so `calls` stays at 2.
  EXPECT_DOUBLE_EQ(deadline.remaining, 2.0);
  EXPECT_EQ(peak(), 0.0f);
  EXPECT_TRUE(deadline.countdown) << "kept until the next start";
  deadline.update(ctx, 1.0);
  EXPECT_EQ(calls, 2);

  deadline.clear();
  EXPECT_FALSE(deadline.countdown);
}

TEST_F(DeadlineTest, AFrameThatSkipsSecondsSignalsTheLastOnly) {
  std::vector<int> asked;
  deadline.start(6, [&](Context&, int second) {
    asked.push_back(second);
    return std::unique_ptr<Sound>();
  });
  // 6 - 4.5 leaves 1.5, which lies in second 2. The seconds 5, 4 and 3 jumped over are not made up
  // for, or their voices would come in a burst.
  deadline.update(ctx, 4.5);
  EXPECT_EQ(asked, (std::vector<int>{2}));
}

TEST_F(DeadlineTest, NothingChangesOnceTheTimeRanOut) {
  deadline.start(2, nullptr);
  deadline.update(ctx, 3);
  EXPECT_FALSE(deadline.running);
  // The time left is not cut at zero: 2 - 3 = -1. The next update leaves it there because the
  // deadline no longer runs.
  EXPECT_DOUBLE_EQ(deadline.remaining, -1);
  deadline.update(ctx, 3);
  EXPECT_DOUBLE_EQ(deadline.remaining, -1);
}

// A start with no time left does not run, yet it must let go of the earlier function, which may
// refer to things of the turn before.
TEST_F(DeadlineTest, IdleStartStillReplacesTheCountdown) {
  deadline.start(10, [](Context&, int) { return std::unique_ptr<Sound>(); });
  deadline.start(0, nullptr);
  EXPECT_FALSE(deadline.running);
  EXPECT_FALSE(deadline.countdown);
}

// Speech runs first in a frame, so the queued line is begun before the step to 9.5 s brings the
// warning. When the deadline is updated directly, as in the test of the interruption, that line is
// never heard.
TEST_F(DeadlineTest, TheFrameStepsItRightAfterSpeech) {
  deadline.start(11, nullptr);
  ctx.topVoice().say("said before the warning");
  ctx.update(1.5);
  drain();
  EXPECT_EQ(spoken(), (Strings{"said before the warning", "Ten seconds left"}))
      << "speech began its text before the warning interrupted it";
  EXPECT_DOUBLE_EQ(deadline.remaining, 9.5);
}

}  // namespace
}  // namespace orv::test
