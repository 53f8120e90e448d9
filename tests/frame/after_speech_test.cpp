// A table's step after its spoken announcement: run once, whether the
// announcement ends, is interrupted or is stopped.

#include "frame/after_speech.h"

#include <gtest/gtest.h>

#include "frame_fixture.h"

namespace orv::test {
namespace {

// Each case queues a step behind the same announcement, ends that announcement its own way, then
// advances speech and the queue together until the step has run.
TEST_F(FrameTest, AStepAfterSpeechRunsOnceHoweverTheSpeechEnds) {
  struct Case {
    char const* what;
    void (*cut)(Speech&);  // null: the announcement is heard to its end
  };
  Case const cases[] = {
      {"heard to the end", nullptr},
      {"stopped", [](Speech& s) { s.stopAll(); }},
      {"stopped and something said", [](Speech& s) { s.stopAll(); s.as(Speech::Owner::host()).say("the group"); }},
      {"interrupted", [](Speech& s) { s.as(Speech::Owner::host()).sayNow("a key's answer"); }},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    AfterSpeech after;
    int runs = 0;
    ctx.topVoice().say("your turn");
    after.queue(ctx.topVoice(), [&] { ++runs; });
    EXPECT_TRUE(after.waiting());
    after.update();
    EXPECT_EQ(runs, 0) << "not while the announcement is said";
    // The cut comes after one update has already found the announcement unfinished, so the step is
    // known to be waiting when speech changes under it.
    if (c.cut) c.cut(speech);
    after.update();
    // At most 400 slices of 0.05, so 20 seconds of speech time; a step that never runs fails the
    // count below instead of hanging the test.
    for (int i = 0; i < 400 && runs == 0; ++i) {
      speech.update(0.05);
      after.update();
    }
    EXPECT_EQ(runs, 1);
    drain();
    after.update();
    EXPECT_EQ(runs, 1) << "never twice";
    EXPECT_FALSE(after.waiting());
  }
}

TEST_F(FrameTest, AStepStoppedWithTheSpeechRunsAtTheNextFrame) {
  AfterSpeech after;
  int runs = 0;
  ctx.topVoice().say("your turn");
  after.queue(ctx.topVoice(), [&] { ++runs; });
  // No update falls between the stop and the new line, so the step must not mistake "the group"
  // for its own announcement and wait for it.
  speech.stopAll();
  ctx.topVoice().say("the group");
  after.update();
  EXPECT_EQ(runs, 1) << "not after what the key said";
}

TEST_F(FrameTest, ALaterStepReplacesTheWaitingOneAndCancelForgetsIt) {
  AfterSpeech after;
  std::vector<int> ran;
  ctx.topVoice().say("first turn");
  after.queue(ctx.topVoice(), [&] { ran.push_back(1); });
  ctx.topVoice().say("second turn");
  after.queue(ctx.topVoice(), [&] { ran.push_back(2); });
  drain();
  after.update();
  EXPECT_EQ(ran, std::vector<int>{2});

  ctx.topVoice().say("third turn");
  after.queue(ctx.topVoice(), [&] { ran.push_back(3); });
  // Cancelled before the stop, which would otherwise let the step run at the next update.
  after.cancel();
  speech.stopAll();
  after.update();
  drain();
  EXPECT_EQ(ran, std::vector<int>{2});
}

TEST_F(FrameTest, AStepOfATableThatIsGoneDoesNotRun) {
  // Declared outside the block so that it outlives the queue and would still count a late run.
  int runs = 0;
  {
    AfterSpeech after;
    ctx.topVoice().say("your turn");
    after.queue(ctx.topVoice(), [&] { ++runs; });
  }
  drain();
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace orv::test
