// Speech through the host: paced by the core's estimate, or by the host's
// reports of completion, from any thread.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "api/api_instance.h"
#include "api/host_output.h"
#include "support/test_host.h"

namespace {

using orv::test::SpeechMode;
using orv::test::TestHost;

// Two texts queued on an idle queue.
void queueTwo(TestHost& host, std::string const& first, std::string const& second) {
  host.handle()->speech->as(orv::Speech::Owner::host()).say(first);
  host.handle()->speech->as(orv::Speech::Owner::host()).say(second);
}

// With no completion report to wait for, the second text goes out when the first one's estimated
// time is used up, and nothing is left pending on the host's side.
TEST(HostSpeech, AHostThatCannotReportIsPacedByEstimate) {
  TestHost host({.speech = SpeechMode::Estimate});
  std::string const first(36, 'a');  // 36 / 18 + 0.2 = 2.2 seconds
  queueTwo(host, first, "second");
  host.tick(0.1);
  EXPECT_EQ(host.textsOf("speak"), std::vector<std::string>{first});
  host.tick(0.1, 20);  // 2.1 s counted, the first tick included
  EXPECT_EQ(host.textsOf("speak").size(), 1u);
  // These bring the count to 23 ticks, 2.3 s, past the 2.2 s estimate by a whole tick, so rounding
  // in the sum of tenths does not decide the result.
  host.tick(0.1, 2);
  EXPECT_EQ(host.textsOf("speak"), (std::vector<std::string>{first, "second"}));
  EXPECT_EQ(host.handle()->hostOutput->pendingCount(), 0u);
  EXPECT_NE(host.log().find("speech: say (estimated) " + first), std::string::npos);
}

TEST(HostSpeech, APromisingHostIsWaitedForUntilItReports) {
  TestHost host({.speech = SpeechMode::Later});
  queueTwo(host, "first", "second");
  // By the same formula "first" is estimated at 5 / 18 + 0.2 = 0.48 s and given up after 0.48 * 3
  // + 5 = 6.4 s; these 5 s lie between the two, so neither the estimate nor the timeout may move
  // the queue on.
  host.tick(0.1, 50);  // far beyond the estimate
  EXPECT_EQ(host.textsOf("speak"), std::vector<std::string>{"first"});
  EXPECT_EQ(host.handle()->hostOutput->pendingCount(), 1u);
  host.finishSpeech();
  // The report settles the pending entry at once, but the next text needs a tick to go out.
  EXPECT_EQ(host.handle()->hostOutput->pendingCount(), 0u);
  host.tick();
  EXPECT_EQ(host.textsOf("speak"), (std::vector<std::string>{"first", "second"}));
}

TEST(HostSpeech, AReportFromInsideSpeakCompletesOnce) {
  TestHost host({.speech = SpeechMode::AtOnce});
  queueTwo(host, "first", "second");
  host.tick();
  // The report came during the speak call itself, so the entry is already gone when the tick
  // returns, and one more tick is enough for the second text.
  EXPECT_EQ(host.handle()->hostOutput->pendingCount(), 0u);
  host.tick();
  EXPECT_EQ(host.textsOf("speak"), (std::vector<std::string>{"first", "second"}));
  EXPECT_NE(host.log().find("speech: say (waits for the reader) first"), std::string::npos);
}

TEST(HostSpeech, RepeatedAndLateReportsMatchNothingNewer) {
  TestHost host({.speech = SpeechMode::Later});
  queueTwo(host, "first", "second");
  host.tick();
  // Taken before the report, because afterwards index 0 is the second text's token.
  void* const firstToken = host.pendingSpeech().at(0);
  host.finishSpeech();
  host.tick();
  ASSERT_EQ(host.textsOf("speak").size(), 2u);
  void* const secondToken = host.pendingSpeech().at(0);
  EXPECT_NE(firstToken, secondToken);

  // The first token again: the second text is still being spoken.
  orv_speech_done(host.handle(), firstToken);
  // A third text makes a wrong match visible: had the stale token completed "second", this one
  // would be spoken and the count would be 3.
  host.handle()->speech->as(orv::Speech::Owner::host()).say("third");
  // 2 s is past the estimate for "second" (6 / 18 + 0.2 = 0.53 s) but well short of its timeout at
  // 6.6 s, so only a wrongly accepted report could advance the queue.
  host.tick(0.1, 20);
  EXPECT_EQ(host.textsOf("speak").size(), 2u);
  EXPECT_EQ(host.handle()->hostOutput->pendingCount(), 1u);
}

TEST(HostSpeech, ATextNeverReportedIsGivenUpAndItsLateReportIsHarmless) {
  TestHost host({.speech = SpeechMode::Later});
  std::string const first(36, 'a');  // given up after (2.2 * 3 + 5) = 11.6 seconds
  queueTwo(host, first, "second");
  host.tick(0.1);
  void* const late = host.pendingSpeech().at(0);
  // With the first tick this makes 118 ticks, 11.8 s, just past the 11.6 s limit, so the second
  // text has only just begun when the late report arrives.
  host.tick(0.1, 117);
  ASSERT_EQ(host.textsOf("speak").size(), 2u);
  EXPECT_NE(host.log().find("speech: TIMEOUT, the screen reader never said it was done: " + first),
            std::string::npos);
  host.handle()->speech->as(orv::Speech::Owner::host()).say("third");
  orv_speech_done(host.handle(), late);  // only the given-up text's completion runs
  host.tick(0.1, 5);
  EXPECT_EQ(host.textsOf("speak").size(), 2u);
}

TEST(HostSpeech, WithoutSpeakNothingIsPendingAndSpeechIsPacedByEstimate) {
  TestHost host({.edit = [](orv_host& h) { h.speak = nullptr; }});
  queueTwo(host, "first", "second");
  host.tick(0.01);
  EXPECT_EQ(host.textsOf("show_caption"), std::vector<std::string>{"first"});
  // One second covers the 0.48 s estimated for "first", so the captions advance although no speak
  // callback exists.
  host.tick(0.1, 10);
  EXPECT_EQ(host.textsOf("show_caption"), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(host.handle()->hostOutput->pendingCount(), 0u);
}

TEST(HostSpeech, LinesGoToShowLineWhenTheHostShowsLines) {
  TestHost host;
  host.handle()->speech->as(orv::Speech::Owner::host()).line("a menu line");
  host.tick();
  EXPECT_EQ(host.textsOf("show_line"), std::vector<std::string>{"a menu line"});
  // The line callback takes the place of the caption, while the speaking itself is unchanged.
  EXPECT_TRUE(host.textsOf("show_caption").empty());
  EXPECT_EQ(host.textsOf("speak"), std::vector<std::string>{"a menu line"});
}

TEST(HostSpeech, WithoutShowLineLinesAreCaptionedAndSpoken) {
  TestHost host({.edit = [](orv_host& h) { h.show_line = nullptr; }});
  host.handle()->speech->as(orv::Speech::Owner::host()).line("a menu line");
  host.tick();
  EXPECT_EQ(host.textsOf("show_caption"), std::vector<std::string>{"a menu line"});
  EXPECT_EQ(host.textsOf("speak"), std::vector<std::string>{"a menu line"});
}

TEST(HostSpeech, ReportsFromAnotherThread) {
  TestHost host({.speech = SpeechMode::Later});
  // All texts are queued before the thread starts, so from then on the reports compete with the
  // ticks alone.
  for (int i = 0; i < 50; ++i) host.handle()->speech->as(orv::Speech::Owner::host()).say("line " + std::to_string(i));
  std::atomic<bool> stop{false};
  // The thread uses host and stop by reference and must be joined before they go; a fatal
  // assertion placed before the join would return early and destroy a joinable thread, which ends
  // the program.
  std::thread reporter([&] {
    while (!stop) host.finishSpeech();
  });
  // Ticks paced like a host's timer, so the reporter gets its turns; every
  // text is reported long before the core would give it up.
  auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The deadline keeps a lost report from hanging the test; the count below then fails instead.
  while (host.textsOf("speak").size() < 50 && std::chrono::steady_clock::now() < deadline) {
    host.tick(0.001);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  stop = true;
  reporter.join();
  EXPECT_EQ(host.textsOf("speak").size(), 50u);
  EXPECT_EQ(host.log().find("TIMEOUT"), std::string::npos);
}

// While the host holds the frames back (a sheet of its own is open), what it
// says is spoken at once; no screen's callback runs before the next frame,
// and what a cover holds stays held, neither dropped nor said.
TEST(HostSpeech, BetweenFramesTheHostIsSpokenAndNoScreenRuns) {
  TestHost host({.speech = SpeechMode::Later});
  orv::Speech& speech = *host.handle()->speech;
  orv::Speech::Voice const game = speech.as(orv::Speech::Owner::makeGame());
  orv::Speech::Voice const screen = speech.as(orv::Speech::Owner::make());
  game.say("the game's line");
  // The cover is taken after the game's line is queued, so that line is already waiting when it is
  // held.
  orv::Speech::Cover cover = speech.cover(game.owner());
  int ran = 0;
  screen.then([&] { ++ran; });
  orv_say(host.handle(), "Settings imported.");
  orv_say_with(host.handle(), "queued behind the callback", ORV_SAY_QUEUED);
  orv_update_speech(host.handle(), 0.01);
  EXPECT_EQ(host.textsOf("speak"), std::vector<std::string>{"Settings imported."});
  host.finishSpeech();
  orv_update_speech(host.handle(), 0.01);
  // With the first text reported done, half a minute passes without a frame: elapsed time alone
  // must not release the callback or what is queued behind it.
  orv_update_speech(host.handle(), 30);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(host.textsOf("speak").size(), 1u) << "what waits behind the callback waits for the frame";
  EXPECT_TRUE(speech.keeps(game.owner()));

  // A full frame runs the callback and, in the same tick, speaks the text that waited behind it.
  host.tick();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(host.textsOf("speak"), (std::vector<std::string>{"Settings imported.", "queued behind the callback"}));
  cover.close();
  // Closing the cover frees the game's line, but the text being spoken must be reported done
  // before it can follow.
  host.finishSpeech();
  host.tick();
  host.tick();
  EXPECT_EQ(host.textsOf("speak"), (std::vector<std::string>{"Settings imported.", "queued behind the callback",
                                                              "the game's line"}));
}

TEST(HostSpeech, StopReachesTheHost) {
  TestHost host;
  host.handle()->speech->as(orv::Speech::Owner::host()).say("something");
  host.tick();
  host.handle()->speech->stopAll();
  // No tick comes between, so the stop has to reach the host from within stopAll itself.
  EXPECT_EQ(host.callsOf("stop_speech").size(), 1u);
}

}  // namespace
