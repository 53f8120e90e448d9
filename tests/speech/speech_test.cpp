#include "speech/speech.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "base/paths.h"
#include "support/recording_output.h"
#include "support/temp_dir.h"

namespace {

using orv::Bus;
using orv::Speech;
using orv::test::RecordingOutput;
using orv::test::TempDir;
using Calls = std::vector<std::string>;

// A text of 36 bytes: 36 / 18 + 0.2 = 2.2 seconds by estimate.
std::string const text36(36, 'x');

// A callback that notes its run among the output's calls.
std::function<void()> mark(RecordingOutput& out, std::string const& name) {
  return [&out, name] { out.calls.push_back("then:" + name); };
}

// Runs frames of dt seconds; returns the output's calls, each after the
// number of the frame (from 1) in which it happened.
Calls runFrames(Speech& speech, RecordingOutput& out, int frames, double dt) {
  Calls seen;
  for (int f = 1; f <= frames; ++f) {
    out.calls.clear();
    speech.update(dt);
    for (auto const& c : out.calls) seen.push_back(std::to_string(f) + " " + c);
  }
  out.calls.clear();
  return seen;
}

class SpeechTest : public ::testing::Test {
 protected:
  SpeechTest() {
    orv::paths::configure(dir.path(), dir / "data", "en");
    orv::log::open();
  }

  // The "speech: " lines of the debug log, without their time and thread.
  Calls speechLog() const { return orv::test::logLines(dir / "data/debug.txt", "speech: "); }

  TempDir dir;
  orv::AudioEngine engine;  // never started: no sound can be made
  RecordingOutput out;
  Speech speech{engine, out};
  Speech::Voice const host = speech.as(Speech::Owner::host());
};

TEST_F(SpeechTest, EmptyTextsQueueAndRecordNothing) {
  host.say("");
  host.sayTitle("");
  host.line("");
  host.sayPrivate("", "recorded");
  speech.update(1);
  EXPECT_EQ(out.calls, Calls{});
  EXPECT_TRUE(speech.history.entries.empty());
  EXPECT_EQ(speechLog(), Calls{});
}

TEST_F(SpeechTest, OnlySayAndSayPrivateRecordInTheHistory) {
  host.say("a");
  host.sayTitle("title");
  host.line("menu line");
  host.sayNow("now");
  host.sayPrivate("key 1234", "a key was said");
  host.sayPrivate("key 5678", "");
  host.sayNowPrivate("key 1234");
  ASSERT_EQ(speech.history.entries.size(), 3u);  // outside heading, a, the private text's stand-in
  EXPECT_EQ(speech.history.entries[1].text, "a");
  EXPECT_EQ(speech.history.entries[2].text, "a key was said");
}

TEST_F(SpeechTest, QueuedItemsBeginAtTheNextUpdate) {
  host.say("a");
  speech.lineQuietly("shown");
  EXPECT_EQ(out.calls, Calls{"quiet:shown"});
  speech.update(0);
  EXPECT_EQ(out.calls, (Calls{"quiet:shown", "caption:a", "speak:a"}));
  EXPECT_EQ(out.updates, 1);
}

TEST_F(SpeechTest, TextPacedByEstimate) {
  host.say(text36);
  host.then(mark(out, "A"));
  EXPECT_EQ(runFrames(speech, out, 1, 0), (Calls{"1 caption:" + text36, "1 speak:" + text36}));
  EXPECT_EQ(runFrames(speech, out, 1, 2.19), Calls{});
  EXPECT_EQ(runFrames(speech, out, 1, 0.02), Calls{"1 then:A"});
  EXPECT_EQ(speechLog(), (Calls{"speech: say (estimated) " + text36, "speech: then"}));
}

// The estimate counts what a reader says, not bytes: 36 characters of any
// width take 2.2 seconds, whether each is one byte, a letter and its
// accent, a character of four bytes or a family emoji of seven code points
// (25 bytes; 300 of them once held the voice for minutes), and a byte that
// is no character counts as one.
TEST_F(SpeechTest, TextIsPacedByTheCharactersHeardNotItsBytes) {
  auto const times = [](std::string const& one) {
    std::string text;
    for (int i = 0; i < 36; ++i) text += one;
    return text;
  };
  for (char const* one : {"x", "e\u0301", "\U0001F600", "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466",
                                 "\u4E2D", "\xff"}) {
    SCOPED_TRACE(one);
    host.say(times(one));
    host.then(mark(out, "A"));
    runFrames(speech, out, 1, 0);
    EXPECT_EQ(runFrames(speech, out, 1, 2.19), Calls{});
    EXPECT_EQ(runFrames(speech, out, 1, 0.02), Calls{"1 then:A"});
  }
  // A reader that never reports is given up by the same count: 300 family
  // emoji within a minute, (300 / 18 + 0.2) * 3 + 5 = 55.6 seconds.
  out.reports = true;
  std::string family;
  for (int i = 0; i < 300; ++i) family += "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
  host.say(family);
  host.then(mark(out, "A"));
  runFrames(speech, out, 1, 0);
  EXPECT_EQ(runFrames(speech, out, 1, 55.5), Calls{});
  EXPECT_EQ(runFrames(speech, out, 1, 0.2), Calls{"1 then:A"});
}

TEST_F(SpeechTest, ShortTextEndsInTheFrameThatBeginsItWhenTheFrameCoversIt) {
  host.say("a");  // 1 / 18 + 0.2 = 0.256 seconds
  host.then(mark(out, "A"));
  EXPECT_EQ(runFrames(speech, out, 1, 0.3), (Calls{"1 caption:a", "1 speak:a", "1 then:A"}));
}

TEST_F(SpeechTest, TextPacedByCompletion) {
  out.reports = true;
  host.say("hello");
  host.then(mark(out, "A"));
  runFrames(speech, out, 1, 0);
  EXPECT_EQ(runFrames(speech, out, 1, 6), Calls{});  // far beyond the estimate
  ASSERT_EQ(out.completions.size(), 1u);
  out.completions[0]();
  EXPECT_EQ(runFrames(speech, out, 1, 0), Calls{"1 then:A"});
  EXPECT_EQ(speechLog(), (Calls{"speech: say (waits for the reader) hello", "speech: then"}));
}

TEST_F(SpeechTest, CompletionThatNeverComesTimesOut) {
  out.reports = true;
  host.say(text36);
  host.then(mark(out, "A"));
  runFrames(speech, out, 1, 0);
  EXPECT_EQ(runFrames(speech, out, 1, 11.6), Calls{});  // (2.2) * 3 + 5 = 11.6, not yet beyond
  EXPECT_EQ(runFrames(speech, out, 1, 0.01), Calls{"1 then:A"});
  EXPECT_EQ(speechLog(), (Calls{"speech: say (waits for the reader) " + text36,
                                "speech: TIMEOUT, the screen reader never said it was done: " + text36,
                                "speech: then"}));
  out.completions[0]();  // too late: sets a flag that only it still holds
  EXPECT_EQ(runFrames(speech, out, 1, 0), Calls{});
}

TEST_F(SpeechTest, CompletionFromAnotherThread) {
  out.reports = true;
  host.say("a");
  host.then(mark(out, "A"));
  speech.update(0);
  ASSERT_EQ(out.completions.size(), 1u);
  std::thread reader(out.completions[0]);
  // The queue is updated while the reader reports; a generous bound only
  // keeps a broken build from hanging.
  auto const giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool ran = false;
  while (!ran && std::chrono::steady_clock::now() < giveUp) {
    speech.update(0);
    ran = !out.calls.empty() && out.calls.back() == "then:A";
    std::this_thread::yield();
  }
  reader.join();
  EXPECT_TRUE(ran);
}

TEST_F(SpeechTest, CompletionAfterStopIsHarmless) {
  out.reports = true;
  host.say("a");
  speech.update(0);
  speech.stopAll();
  out.completions[0]();
  host.say("b");
  EXPECT_EQ(runFrames(speech, out, 1, 0), (Calls{"1 caption:b", "1 speak:b"}));
}

TEST_F(SpeechTest, PrivateTextsStayOutOfTheLog) {
  out.reports = true;
  host.sayPrivate("key 1234", "a key");
  runFrames(speech, out, 1, 0);
  runFrames(speech, out, 1, 100);
  EXPECT_EQ(speech.recent.back(), "key 1234");
  host.say("queued behind");
  host.sayNowPrivate("key 12");
  runFrames(speech, out, 1, 0);
  EXPECT_EQ(speech.recent.back(), "key 12");
  EXPECT_EQ(speechLog(), (Calls{"speech: say (waits for the reader) [private, 8 bytes]",
                                "speech: TIMEOUT, the screen reader never said it was done: [private, 8 bytes]",
                                "speech: say (waits for the reader) [private, 6 bytes]"}));
}

TEST_F(SpeechTest, ThenAfterSayWithStopOrSilenceBetween) {
  struct Case {
    char const* name;
    void (*between)(Speech&);
    Calls expected;  // frames of 1 second after the text began
  };
  Case const cases[] = {
      {"nothing", [](Speech&) {}, {"3 then:A"}},  // 2.2 seconds
      {"stop", [](Speech& s) { s.stopAll(); }, {}},
      {"silence", [](Speech& s) { s.silence(); }, {"1 then:A"}},
  };
  for (auto const& c : cases) {
    RecordingOutput rec;
    Speech s(engine, rec);
    Speech::Voice const said = s.as(Speech::Owner::host());
    said.say(text36);
    said.then(mark(rec, "A"));
    s.update(0);
    rec.calls.clear();
    c.between(s);
    EXPECT_EQ(runFrames(s, rec, 4, 1), c.expected) << c.name;
  }
}

TEST_F(SpeechTest, WhatStopSilenceInterruptAndSayNowKeep) {
  struct Case {
    char const* name;
    void (*op)(Speech&);
    Calls expected;  // frames of half a second after the operation
  };
  Case const cases[] = {
      {"stop", [](Speech& s) { s.stopAll(); }, {"1 then:Z"}},
      {"silence", [](Speech& s) { s.silence(); }, {"1 then:A", "1 then:B", "1 then:Z"}},
      // [pause 1, A, pause 2, B]: the texts and the trailing pause are gone.
      {"interrupt", [](Speech& s) { s.as(Speech::Owner::host()).interrupt(); }, {"2 then:A", "6 then:B", "6 then:Z"}},
      {"sayNow",
       [](Speech& s) { s.as(Speech::Owner::host()).sayNow("x"); },
       {"1 caption:x", "1 speak:x", "3 then:A", "7 then:B", "7 then:Z"}},
  };
  for (auto const& c : cases) {
    RecordingOutput rec;
    Speech s(engine, rec);
    Speech::Voice const said = s.as(Speech::Owner::host());
    said.say("now");
    s.update(0);
    said.say("t");
    said.pause(1);
    said.then(mark(rec, "A"));
    said.pause(2);
    said.then(mark(rec, "B"));
    said.say("u");
    said.pause(4);
    rec.calls.clear();
    c.op(s);
    // What was cut before it was said is still shown.
    EXPECT_EQ(rec.calls, (Calls{"stop", "caption:t", "caption:u"})) << c.name;
    rec.calls.clear();
    said.then(mark(rec, "Z"));  // shows whether anything was left at the end
    EXPECT_EQ(runFrames(s, rec, 16, 0.5), c.expected) << c.name;
  }
}

// Keys pressed one after another, each answered at once: a game's line
// cut by the host's answers, or the host's cut by the game's, is begun
// again once; cut again it is said to its end, the answer after it, and
// never begun a third time.
TEST_F(SpeechTest, ALineCutByAnswersIsBegunAgainOnceAtMost) {
  Speech::Voice const game = speech.as(Speech::Owner::makeGame());
  struct Case {
    char const* name;
    Speech::Voice says;
    Speech::Voice answers;
  };
  for (Case const& c : {Case{"the game's line, the host's answers", game, host},
                        Case{"the host's line, the game's answers", host, game}}) {
    speech.silence();
    out.calls.clear();
    c.says.say(text36);
    int begun = 0;
    for (int key = 0; key < 5; ++key) {
      speech.update(0.01);
      if (speech.saying(text36)) ++begun;
      c.answers.sayNow("answer " + std::to_string(key));
      speech.update(0.01);
      speech.update(5);  // what is being said ends
    }
    EXPECT_EQ(begun, 2) << c.name;
    EXPECT_EQ(out.spoken(), (Calls{text36, "answer 0", text36, "answer 1", "answer 2", "answer 3", "answer 4"}))
        << c.name;
  }
}

// Each owner's items against what another owner does: a screen's entry
// (stopScreens), a screen's stop or interruption, a cover and its end, an
// answer said over a game. The program's notices outlive them all; only a
// game drops its own lines.
TEST_F(SpeechTest, WhatEachOwnersItemsOutlive) {
  struct Case {
    char const* name;
    bool game;  // the screen's owner is a game's
    // The cover returned stays open until the texts have been said.
    Speech::Cover (*op)(Speech&, Speech::Owner screen);
    Calls expected;  // the texts said afterwards, in order
  };
  Case const cases[] = {
      {"a screen's entry", false,
       [](Speech& s, Speech::Owner) {
         s.stopScreens();
         return Speech::Cover();
       },
       {"host", "notice"}},
      {"stop", true,
       [](Speech& s, Speech::Owner) {
         s.stopAll();
         return Speech::Cover();
       },
       {"notice"}},
      {"a screen's interruption", false,
       [](Speech& s, Speech::Owner screen) {
         s.as(screen).sayNow("now");
         return Speech::Cover();
       },
       {"notice", "now"}},
      // Its own lines go; the host's stay, after the answer.
      {"a game's own answer", true,
       [](Speech& s, Speech::Owner game) {
         s.as(game).sayNow("now");
         return Speech::Cover();
       },
       {"now", "host", "notice"}},
      {"the host's answer over a game", true,
       [](Speech& s, Speech::Owner) {
         s.as(Speech::Owner::host()).sayNow("95 %");
         return Speech::Cover();
       },
       {"notice", "95 %", "screen", "screen 2"}},
      {"a cover still open", true,
       [](Speech& s, Speech::Owner game) {
         Speech::Cover cover = s.cover(game);
         s.as(game).say("under");
         s.as(game).sayNow("asked");
         return cover;
       },
       {"host", "notice"}},
      {"a cover and its end", true,
       [](Speech& s, Speech::Owner game) {
         Speech::Cover const cover = s.cover(game);
         s.as(Speech::Owner::host()).say("cover");
         s.as(game).say("under");
         // Under a cover a question waits its turn.
         s.as(game).sayNow("asked");
         s.as(Speech::Owner::host()).sayNow("answer");
         return Speech::Cover();
       },
       {"notice", "answer", "screen", "screen 2", "under", "asked"}},
      {"stacked covers, the inner one closed", true,
       [](Speech& s, Speech::Owner game) {
         Speech::Cover outer = s.cover(game);
         { Speech::Cover const inner = s.cover(game); }
         s.as(game).say("under");
         return outer;
       },
       {"host", "notice"}},
      {"a cover of another screen", false,
       [](Speech& s, Speech::Owner) { return s.cover(Speech::Owner::make()); },
       {"host", "notice", "screen 2"}},
  };
  for (auto const& c : cases) {
    RecordingOutput rec;
    Speech s(engine, rec);
    Speech::Owner const screen = c.game ? Speech::Owner::makeGame() : Speech::Owner::make();
    s.as(screen).say("screen");
    s.as(Speech::Owner::host()).say("host");
    s.as(Speech::Owner::program()).say("notice");
    s.as(screen).say("screen 2");
    s.update(0);
    rec.calls.clear();
    Speech::Cover const open = c.op(s, screen);
    Calls said;
    for (std::string const& call : runFrames(s, rec, 40, 1))
      if (auto const at = call.find(" speak:"); at != std::string::npos) said.push_back(call.substr(at + 7));
    EXPECT_EQ(said, c.expected) << c.name;
  }
}

// An owner's stop and interruption reach its own lines only, queued, being
// said or kept; another player's words outlive every answer, and the one an
// answer cuts is said again after it, once.
TEST_F(SpeechTest, AnOwnersStopReachesItsOwnLinesOnly) {
  // A screen's line queued after the words waiting goes before them.
  struct Case {
    char const* name;
    bool theirsFirst;  // another player's words are being said, else the game's
    void (*op)(Speech&, Speech::Owner game, Speech::Owner screen);
    Calls expected;
  };
  Case const cases[] = {
      {"the host's stop", true, [](Speech& s, Speech::Owner, Speech::Owner) { s.as(Speech::Owner::host()).stop(); },
       {"game", "screen", "game 2"}},
      {"the game's stop", false, [](Speech& s, Speech::Owner g, Speech::Owner) { s.as(g).stop(); },
       {"host", "screen", "words"}},
      {"the game's interruption", false, [](Speech& s, Speech::Owner g, Speech::Owner) { s.as(g).interrupt(); },
       {"host", "screen", "words"}},
      {"the game's answer", false, [](Speech& s, Speech::Owner g, Speech::Owner) { s.as(g).sayNow("answer"); },
       {"answer", "host", "screen", "words"}},
      {"the game's answer over the words", true,
       [](Speech& s, Speech::Owner g, Speech::Owner) { s.as(g).sayNow("answer"); },
       {"answer", "host", "screen", "words"}},
      {"two answers over the words", true,
       [](Speech& s, Speech::Owner g, Speech::Owner) {
         s.as(g).sayNow("answer");
         s.update(0);
         s.as(g).sayNow("answer 2");
       },
       {"answer 2", "host", "screen", "words"}},
      // A game's move answers at once: the words it cuts are said again
      // after what it says in that frame; a line of a later frame waits.
      {"the game's move over the words", true,
       [](Speech& s, Speech::Owner g, Speech::Owner) {
         s.as(g).interrupt();
         s.as(g).say("answer");
         s.as(g).say("answer 2");
       },
       {"answer", "answer 2", "host", "screen", "words"}},
      {"the game's stop and its line over the words", true,
       [](Speech& s, Speech::Owner g, Speech::Owner) {
         s.as(g).stop();
         s.as(g).say("answer");
       },
       {"answer", "host", "screen", "words"}},
      {"the game's move, its line a frame later", true,
       [](Speech& s, Speech::Owner g, Speech::Owner) {
         s.as(g).interrupt();
         s.update(0);
         s.as(g).say("answer");
       },
       {"host", "screen", "answer"}},
      {"the game's move with the words waiting", false,
       [](Speech& s, Speech::Owner g, Speech::Owner) {
         s.as(g).interrupt();
         s.as(g).say("answer");
       },
       {"answer", "host", "screen", "words"}},
      // Back from the cover the game comes ahead of the words, which are
      // cut and said again after it.
      {"the game's move under a cover", true,
       [](Speech& s, Speech::Owner g, Speech::Owner) {
         Speech::Cover const cover = s.cover(g);
         s.as(g).interrupt();
         s.as(g).say("answer");
       },
       {"host", "screen", "answer", "words"}},
      {"a screen's stop", false, [](Speech& s, Speech::Owner, Speech::Owner sc) { s.as(sc).stop(); },
       {"host", "game 2", "words"}},
      // Another's answer drops the screens' and the host's lines, not the
      // words nor the game's.
      {"the host's answer over the words", true,
       [](Speech& s, Speech::Owner, Speech::Owner) { s.as(Speech::Owner::host()).sayNow("95 %"); },
       {"95 %", "game", "game 2", "words"}},
      {"the game's stop under a cover", false,
       [](Speech& s, Speech::Owner g, Speech::Owner) {
         Speech::Cover const cover = s.cover(g);
         s.as(g).say("kept");
         s.as(g).stop();
       },
       {"host", "screen", "words"}},
  };
  for (auto const& c : cases) {
    RecordingOutput rec;
    Speech s(engine, rec);
    Speech::Owner const game = Speech::Owner::makeGame();
    Speech::Owner const screen = Speech::Owner::make();
    if (c.theirsFirst) {
      s.as(Speech::Owner::host()).sayTheirs("words", true);
      s.update(0);
    }
    s.as(game).say("game");
    s.as(Speech::Owner::host()).say("host");
    if (!c.theirsFirst) s.as(Speech::Owner::host()).sayTheirs("words", true);
    s.as(screen).say("screen");
    s.as(game).say("game 2");
    s.update(0);
    rec.calls.clear();
    c.op(s, game, screen);
    EXPECT_EQ(s.as(game).idle(), !s.willSay("game 2") && !s.willSay("answer") && !s.willSay("answer 2")) << c.name;
    Calls said;
    for (std::string const& call : runFrames(s, rec, 40, 1))
      if (auto const at = call.find(" speak:"); at != std::string::npos) said.push_back(call.substr(at + 7));
    EXPECT_EQ(said, c.expected) << c.name;
  }
}

// A cover may outlive the queue; one that goes while a dropped callback
// holds it closes once the queue is whole.
TEST_F(SpeechTest, ACoverClosesWhereverItGoes) {
  Speech::Owner const game = Speech::Owner::makeGame();
  {
    RecordingOutput rec;
    auto s = std::make_unique<Speech>(engine, rec);
    Speech::Cover const cover = s->cover(game);
    s->as(game).say("kept");
    s.reset();
  }
  auto cover = std::make_shared<Speech::Cover>(speech.cover(game));
  speech.as(game).say("kept");
  host.say("help");
  host.then([cover] {});
  cover.reset();
  speech.stopAll();  // drops the callback, and with it the cover
  Calls said;
  for (std::string const& call : runFrames(speech, out, 10, 1))
    if (auto const at = call.find(" speak:"); at != std::string::npos) said.push_back(call.substr(at + 7));
  EXPECT_EQ(said, Calls{"kept"});
}

TEST_F(SpeechTest, StopAndSilenceLogWhatWasWaiting) {
  speech.stopAll();
  speech.silence();
  EXPECT_EQ(speechLog(), Calls{});  // idle: nothing to say
  EXPECT_EQ(out.calls, (Calls{"stop", "stop"}));

  host.say("a");
  host.say("b");
  speech.update(0);
  speech.stopAll();
  host.pause(1);
  host.then([] {});
  host.pause(1);
  speech.silence();
  EXPECT_EQ(speechLog(), (Calls{"speech: say (estimated) a", "speech: stop (1 queued)",
                                "speech: silence (3 queued)"}));
}

TEST_F(SpeechTest, SayNowSpeaksFirstThenRunsKeptCallbacks) {
  host.say("a");
  host.then(mark(out, "A"));
  speech.update(0);
  out.calls.clear();
  host.sayNow("x");
  EXPECT_EQ(out.calls, Calls{"stop"});
  out.calls.clear();
  EXPECT_EQ(runFrames(speech, out, 2, 0.2), (Calls{"1 caption:x", "1 speak:x", "2 then:A"}));
}

TEST_F(SpeechTest, SayNowQueuesAnEmptyText) {
  host.sayNow("");
  EXPECT_EQ(runFrames(speech, out, 1, 0), (Calls{"1 caption:", "1 speak:"}));
}

TEST_F(SpeechTest, RecentKeepsTheLastThreeTextsThatWereNotLines) {
  host.say("a");
  host.sayTitle("b");
  host.line("menu");
  host.say("c");
  host.say("d");
  runFrames(speech, out, 10, 1);
  EXPECT_EQ(speech.recent, (std::deque<std::string>{"b", "c", "d"}));
  speech.stopAll();
  host.interrupt();
  EXPECT_EQ(speech.recent.size(), 3u);
}

TEST_F(SpeechTest, LinesAndCaptions) {
  struct Case {
    char const* name;
    bool asLine;
    bool allAsLines;
    int takes;
    Calls expected;
  };
  Case const cases[] = {
      {"plain text", false, false, 1, {"1 caption:x", "1 speak:x"}},
      {"line taken", true, false, 1, {"1 line:x", "1 speak:x"}},
      {"line refused", true, false, 0, {"1 line:x", "1 caption:x", "1 speak:x"}},
      {"all as lines, taken", false, true, 1, {"1 line:x", "1 speak:x"}},
      {"all as lines, refused", false, true, 0, {"1 line:x", "1 caption:x", "1 speak:x"}},
  };
  for (auto const& c : cases) {
    RecordingOutput rec;
    rec.takesLines = c.takes;
    Speech s(engine, rec);
    s.allAsLines = c.allAsLines;
    if (c.asLine)
      s.as(Speech::Owner::host()).line("x");
    else
      s.as(Speech::Owner::host()).say("x");
    EXPECT_EQ(runFrames(s, rec, 1, 0), c.expected) << c.name;
  }
}

TEST_F(SpeechTest, ATextCutBeforeItIsSaidIsShownAsItGoes) {
  // Each way a key cuts what waits: what was never begun is shown once,
  // in its order, and kept in the history; what was begun was shown then.
  struct Case {
    char const* name;
    void (*cut)(Speech&);
  };
  Case const cases[] = {
      {"stop", [](Speech& s) { s.stopAll(); }},
      {"silence", [](Speech& s) { s.silence(); }},
      {"interrupt", [](Speech& s) { s.as(Speech::Owner::host()).interrupt(); }},
      {"said now", [](Speech& s) { s.as(Speech::Owner::host()).sayNow("next"); }},
  };
  for (auto const& c : cases) {
    RecordingOutput rec;
    Speech s(engine, rec);
    Speech::Voice const said = s.as(Speech::Owner::host());
    said.say("E: yes");
    said.say("T: no");
    said.line("a line");
    s.update(0);
    rec.calls.clear();
    c.cut(s);
    Calls captions;
    for (auto const& call : rec.calls)
      if (call.starts_with("caption:")) captions.push_back(call);
    EXPECT_EQ(captions, (Calls{"caption:T: no", "caption:a line"})) << c.name;
    ASSERT_EQ(s.history.entries.size(), 3u) << c.name;  // the outside heading, then both
    EXPECT_EQ(s.history.entries[2].text, "T: no") << c.name;
    // Shown once: what comes later does not show it again.
    rec.calls.clear();
    for (auto const& call : runFrames(s, rec, 5, 1)) EXPECT_FALSE(call.ends_with("caption:T: no")) << c.name;
  }
}

TEST_F(SpeechTest, FrameTimeGoesToTheFirstTimedItemOnly) {
  host.then(mark(out, "A"));
  host.pause(1);
  host.pause(1);
  host.then(mark(out, "B"));
  host.pause(0);
  host.then(mark(out, "C"));
  // A passes the frame's time on; the first pause ends, the second begins
  // with no time counted.
  EXPECT_EQ(runFrames(speech, out, 1, 1.5), Calls{"1 then:A"});
  EXPECT_EQ(runFrames(speech, out, 1, 0.9), Calls{});
  // pause(0) ends in the step that begins it.
  EXPECT_EQ(runFrames(speech, out, 1, 0.1), (Calls{"1 then:B", "1 then:C"}));
}

TEST_F(SpeechTest, AStepHandlesAtMost64Items) {
  int runs = 0;
  for (int i = 0; i < 100; ++i) host.then([&runs] { ++runs; });
  speech.update(0);
  EXPECT_EQ(runs, 64);
  speech.update(0);
  EXPECT_EQ(runs, 100);
}

TEST_F(SpeechTest, CallbacksMayQueueAndStopSpeech) {
  // What a callback queues goes after what was already waiting, and begins
  // in the same frame.
  host.then([this] { host.say("from a callback"); });
  host.then(mark(out, "A"));
  EXPECT_EQ(runFrames(speech, out, 1, 0),
            (Calls{"1 then:A", "1 caption:from a callback", "1 speak:from a callback"}));

  speech.stopAll();
  host.then([this] { speech.stopAll(); });
  host.then(mark(out, "never"));
  host.pause(1);
  EXPECT_EQ(runFrames(speech, out, 2, 1), (Calls{"1 stop"}));
}

TEST_F(SpeechTest, AThrowingCallbackIsRemovedBeforeTheExceptionLeaves) {
  host.then([] { throw std::runtime_error("boom"); });
  host.then(mark(out, "next"));
  EXPECT_THROW(speech.update(0), std::runtime_error);
  EXPECT_EQ(runFrames(speech, out, 1, 0), Calls{"1 then:next"});
}

TEST_F(SpeechTest, EndsWithSoundLooksPastCallbacks) {
  std::filesystem::path const file = dir / "none.wav";
  EXPECT_FALSE(speech.endsWithSound(Bus::Effects));
  host.sound(file, std::nullopt, 1, 1, Bus::Effects);
  host.then([] {});
  EXPECT_TRUE(speech.endsWithSound(Bus::Effects));
  EXPECT_FALSE(speech.endsWithSound(Bus::Dealer));
  host.say("t");
  EXPECT_FALSE(speech.endsWithSound(Bus::Effects));
  host.sound(file, 0.5f, 1, 1, Bus::Dealer);
  EXPECT_TRUE(speech.endsWithSound(Bus::Dealer));
}

TEST_F(SpeechTest, SoundThatCannotBeMadeEndsAtOnce) {
  host.sound(dir / "missing.wav", std::nullopt, 1, 1, Bus::Effects);
  host.sound(dir / "missing.wav", 0.5f, 1, 2, Bus::Effects);
  host.then(mark(out, "A"));
  EXPECT_EQ(runFrames(speech, out, 1, 0), Calls{"1 then:A"});
}

TEST(SpeechLifetime, DestructionStopsTheOutputAndDropsCallbacks) {
  orv::AudioEngine engine;
  RecordingOutput out;
  bool ran = false;
  {
    Speech speech(engine, out);
    Speech::Voice const host = speech.as(Speech::Owner::host());
    host.say("a");
    host.then([&ran] { ran = true; });
    speech.update(0);
  }
  EXPECT_EQ(out.calls.back(), "stop");
  EXPECT_FALSE(ran);
}

}  // namespace

namespace {

// A key that saves or leaves settles the game's voice: what the game told
// (the dealer's draws, the result) is said before its goodbye; only its
// answers to earlier keys go.
TEST_F(SpeechTest, SettlingSaysTheDecidedResultBeforeTheGoodbye) {
  Speech::Voice const game = speech.as(Speech::Owner::makeGame());
  game.say("The dealer draws 9: 23.");
  game.say("The dealer busts.");
  game.say("You win 10 chips.");
  speech.update(0.01);
  {
    // The server's answer to a request of the player's.
    Speech::Answer const own(speech, game.owner(), true);
    game.say("Your balance is 1010.");
  }
  speech.update(0.01);
  game.settle();
  game.say("Table saved.");
  for (int frame = 0; frame < 200 && !speech.idle(); ++frame) speech.update(0.1);
  auto const said = out.spoken();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), "Table saved.");
  for (char const* result : {"The dealer busts.", "You win 10 chips."})
    EXPECT_EQ(std::count(said.begin(), said.end(), result), 1) << result;
  EXPECT_EQ(std::count(said.begin(), said.end(), "Your balance is 1010."), 0);
}

// A line the reader reported said to its end, cut before the next update
// saw it end (a cover, an answer, the player's turn, a save's answer in the
// same frame): it is over, never begun again.
TEST_F(SpeechTest, ALineHeardToItsEndIsNotBegunAgainByACutInTheSameFrame) {
  out.reports = true;
  Speech::Voice const game = speech.as(Speech::Owner::makeGame());
  Speech::Voice const other = speech.as(Speech::Owner::make());
  std::vector<std::pair<char const*, std::function<void()>>> const cuts{
      {"a cover", [&] { auto cover = speech.cover(game.owner()); }},
      {"a page's answer", [&] { other.sayNow("an answer"); }},
      {"the turn", [&] { game.sayTurn("your turn", [] { return true; }); }},
      {"a save's answer", [&] { game.sayFirst("saved"); }},
      {"another's line cut for the turn", [&] { host.sayTheirs("Bob: hi", false); }},
  };
  for (auto const& [name, cut] : cuts) {
    SCOPED_TRACE(name);
    out.calls.clear();
    out.completions.clear();
    bool const theirs = std::string(name).starts_with("another");
    if (theirs) {
      host.sayTheirs("Bob: hi", false);
    } else {
      game.say("Bot 2 takes the trick.");
    }
    speech.update(0.01);
    ASSERT_EQ(out.completions.size(), 1u);
    out.completions.back()();  // heard to its end, between frames
    if (theirs) {
      game.sayTurn("your turn", [] { return true; });
    } else {
      cut();
    }
    for (int i = 0; i < 50 && !speech.idle(); ++i) {
      speech.update(0.1);
      for (auto& done : out.completions) done();
    }
    auto const said = out.spoken();
    std::string const line = theirs ? "Bob: hi" : "Bot 2 takes the trick.";
    EXPECT_EQ(std::count(said.begin(), said.end(), line), 1);
  }
}

}  // namespace
