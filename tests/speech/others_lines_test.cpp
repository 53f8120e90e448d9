// Other players' lines: a flood never holds the voice longer than the
// bound, the oldest go first and one note says how many, the player's own
// lines stay.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/paths.h"
#include "speech/speech.h"
#include "support/recording_output.h"
#include "support/temp_dir.h"

namespace {

using orv::OthersNews;
using orv::Speech;

class OthersLines : public ::testing::Test {
 protected:
  OthersLines() {
    orv::paths::configure(dir.path(), dir / "data", "en");
    orv::log::open();
    speech.others.othersDroppedText = [](std::size_t n) { return std::to_string(n) + " skipped"; };
  }
  // The texts waiting, in order (by the estimate of 18 characters a second,
  // each line of 36 is 2.2 s).
  std::vector<std::string> waiting() const {
    std::vector<std::string> out;
    for (auto const& item : speech.queued())
      if (item.kind == Speech::Item::Kind::Text) out.push_back(item.text);
    return out;
  }

  orv::test::TempDir dir;
  orv::AudioEngine engine;
  orv::test::RecordingOutput out;
  Speech speech{engine, out};
  Speech::Voice const screen = speech.as(Speech::Owner::make());
};

std::string line(int i) {
  std::string text = "line " + std::to_string(i);
  text.resize(36, '.');
  return text;
}

// 10,000 chat lines behind a line of the player's own: 112,852 lines were
// once held, said one every second or three until a key was pressed. Now
// what waits is bounded, and the note of those skipped comes once the own
// line is said, never ahead of it.
TEST_F(OthersLines, AFloodWaitsNoLongerThanTheBoundAndTheOldestGoFirst) {
  screen.say("my own line");
  auto const recorded = speech.history.count;
  for (int i = 0; i < 10000; ++i) screen.sayOthers(line(i));
  auto const texts = waiting();
  // 13 lines of 2.2 s fill 28.6 s; with the one being said, 30 s.
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts.size(), 14u) << "the own line and 13 of theirs";
  EXPECT_EQ(texts[0], "my own line");
  EXPECT_EQ(texts[1], line(9987));
  EXPECT_EQ(texts.back(), line(9999));
  EXPECT_EQ(speech.others.skippedUntold(), 9987u);
  EXPECT_EQ(speech.history.count - recorded, 10000) << "the history keeps every line";

  // The voice is free within the bound: the own line, the note, 30 s.
  for (int frame = 0; frame < 330 && !speech.idle(); ++frame) speech.update(0.1);
  EXPECT_TRUE(speech.idle());
  auto const said = out.spoken();
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said[0], "my own line");
  EXPECT_EQ(said[1], "9987 skipped");
}

// A screen's answer to a key, and a game's line, never waits behind other
// players' lines: it comes after the one being said, before those waiting,
// which follow it.
TEST_F(OthersLines, AScreensLinesComeBeforeOtherPlayersLinesWaiting) {
  Speech::Voice const host = speech.as(Speech::Owner::host());
  Speech::Voice const game = speech.as(Speech::Owner::makeGame());
  for (int i = 0; i < 3; ++i) screen.sayOthers(line(i));
  host.sayTheirs(line(3), false);
  speech.update(0.01);  // the first of theirs is being said
  screen.say("the menu's title");
  screen.line("its first line");
  game.say("a game's line");
  EXPECT_EQ(waiting(), (std::vector<std::string>{"the menu's title", "its first line", "a game's line", line(1),
                                                 line(2), line(3)}));
}

// A new page answers the key that asked for it at once: another player's
// words being said are cut and said again after the page's lines.
TEST_F(OthersLines, ANewPageCutsTheWordsBeingSaidAndTheyFollowIt) {
  Speech::Voice const host = speech.as(Speech::Owner::host());
  host.sayTheirs(line(0), false);
  host.sayTheirs(line(1), false);
  speech.update(0.5);  // the first of theirs is half said
  ASSERT_TRUE(speech.saying(line(0)));
  speech.stopScreens();
  screen.say("the new page");
  speech.update(0);
  EXPECT_TRUE(speech.saying("the new page"));
  EXPECT_EQ(waiting(), (std::vector<std::string>{line(0), line(1)})) << "said again from its start, once";
}

// What a bound drops while the player's lines are said is told in one
// note once they are over, counting all of it; a cover's kept lines of
// theirs are bounded the same way.
TEST_F(OthersLines, OneNoteCountsAllDroppedAndWaitsForTheQuiet) {
  Speech::Voice const game = speech.as(Speech::Owner::makeGame());
  game.say("the dealer deals");
  for (int i = 0; i < 13; ++i) screen.sayOthers(line(i));
  EXPECT_EQ(speech.others.skippedUntold(), 0u) << "13 lines of 2.2 s are under 30 s: none dropped";
  for (int i = 13; i < 19; ++i) screen.sayOthers(line(i));
  EXPECT_EQ(speech.others.skippedUntold(), 6u);
  game.say("you have twenty");
  screen.sayOthers(line(19));
  EXPECT_EQ(speech.others.skippedUntold(), 7u);
  for (int frame = 0; frame < 400 && !speech.idle(); ++frame) speech.update(0.1);
  auto said = out.spoken();
  ASSERT_GE(said.size(), 3u);
  EXPECT_EQ((std::vector<std::string>(said.begin(), said.begin() + 3)),
            (std::vector<std::string>{"the dealer deals", "you have twenty", "7 skipped"}));
  EXPECT_EQ(std::count(said.begin(), said.end(), "7 skipped"), 1);

  // Lines that a cover keeps for a game are bounded the same way.
  speech.silence();
  auto cover = speech.cover(game.owner());
  for (int i = 0; i < 40; ++i) game.sayOthers(line(i));
  cover.close();
  auto const texts = waiting();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], line(27));
  EXPECT_EQ(speech.others.skippedUntold(), 27u);
}

// A note cut by the player's answer before its count was heard waits for
// the next quiet stretch, with what was dropped meanwhile; one cut once
// its count was heard is told. Notes come half a minute apart at least,
// never once after every key.
TEST_F(OthersLines, ANoteCutByAnAnswerIsToldOnce) {
  for (int i = 0; i < 20; ++i) screen.sayOthers(line(i));
  speech.update(0.01);
  ASSERT_TRUE(speech.saying("7 skipped")) << "quiet at once: the note comes first";
  screen.lineNow("an answer");
  speech.update(0.01);
  EXPECT_TRUE(speech.saying("an answer"));
  for (int i = 20; i < 23; ++i) screen.sayOthers(line(i));
  for (int frame = 0; frame < 600; ++frame) speech.update(0.1);
  auto said = out.spoken();
  auto const notes = [&] {
    return std::count_if(said.begin(), said.end(), [](std::string const& t) { return t.ends_with("skipped"); });
  };
  EXPECT_EQ(notes(), 2) << "the one cut, and one after the answer";
  EXPECT_NE(std::find(said.begin(), said.end(), "10 skipped"), said.end()) << "7 again and 3 more";

  screen.say("the page goes on");
  for (int i = 0; i < 20; ++i) screen.sayOthers(line(i));
  auto const noting = [&] { return speech.beingSaid().text.ends_with("skipped"); };
  for (int frame = 0; frame < 400 && !noting(); ++frame) speech.update(0.1);
  ASSERT_TRUE(noting());
  speech.update(OthersNews::kNoteHeard);
  for (int key = 0; key < 10; ++key) {
    speech.others.keyed();
    screen.lineNow("answer " + std::to_string(key));
    for (int frame = 0; frame < 10; ++frame) speech.update(0.1);
  }
  said = out.spoken();
  EXPECT_EQ(notes(), 3) << "heard, it is not told again after each key";
}

// Many comings and goings waiting are said as one sum, counted in the
// note as the lines they hold when they go.
TEST_F(OthersLines, ComingsAndGoingsWaitingAreSummed) {
  speech.others.crowdText = [](std::size_t came, std::size_t left) {
    return std::to_string(came) + " came, " + std::to_string(left) + " left";
  };
  Speech::Voice const host = speech.as(Speech::Owner::host());
  host.sayComing("A came", true);
  speech.update(0.01);  // being said
  host.sayComing("B came", true);
  host.sayOthers("C: hello");
  host.sayComing("B left", false);
  EXPECT_EQ(waiting(), (std::vector<std::string>{"B came", "C: hello", "B left"}));
  host.sayComing("D came", true);
  EXPECT_EQ(waiting(), (std::vector<std::string>{"B came", "C: hello", "B left", "D came"})) << "a sum is of more than three";
  host.sayComing("E came", true);
  EXPECT_EQ(waiting(), (std::vector<std::string>{"3 came, 1 left", "C: hello"}));
}

// At a table the casino's comings and goings are gathered: while the game
// talks without a pause they are said between its lines, as sums of more
// than three, half a minute apart at least; none one by one, not even
// those that waited from before the game began.
TEST_F(OthersLines, AtATableComingsAndGoingsAreGatheredIntoSums) {
  speech.others.crowdText = [](std::size_t came, std::size_t left) {
    return std::to_string(came) + " came, " + std::to_string(left) + " left";
  };
  Speech::Voice const host = speech.as(Speech::Owner::host());
  Speech::Voice const game = speech.as(Speech::Owner::makeGame());
  auto const sums = [&] {
    auto const said = out.spoken();
    return std::count_if(said.begin(), said.end(), [](std::string const& t) { return t.ends_with(" left"); });
  };
  std::vector<double> began;
  double clock = 0;
  speech.watch = [&](Speech::Fate fate, Speech::Item const& item) {
    if (fate == Speech::Fate::Begun && item.came + item.left > 0) {
      EXPECT_GT(item.came + item.left, 3u) << item.text;
      began.push_back(clock);
    }
  };
  host.sayComing("Early came", true);
  host.sayComing("Early left", false);
  for (int frame = 0; frame < 700; ++frame, clock += 0.1) {
    speech.others.playing();
    if (frame % 5 == 0) host.sayComing("P" + std::to_string(frame) + " came", true);
    if (game.idle()) game.say("the game goes on");
    speech.update(0.1);
  }
  EXPECT_GE(sums(), 2) << "between the game's lines";
  for (std::size_t i = 1; i < began.size(); ++i) EXPECT_GE(began[i] - began[i - 1], OthersNews::kTableCrowdSpacing - 1e-6);
  auto const said = out.spoken();
  EXPECT_EQ(std::count_if(said.begin(), said.end(), [](std::string const& t) { return t.ends_with(" came"); }), 0)
      << "none said one by one";
}

// Lines addressed to the player (a private line, an invitation, a mention)
// outlive the bound that skips the rest of a flood: in a burst of fifty
// lines with one of them every tenth, only the others are counted skipped.
TEST_F(OthersLines, LinesAddressedToThePlayerOutliveTheBound) {
  Speech::Voice const host = speech.as(Speech::Owner::host());
  for (int i = 0; i < 50; ++i) {
    if (i % 10 == 9)
      host.sayTheirs(line(i), true, true);
    else
      screen.sayOthers(line(i));
  }
  auto const texts = waiting();
  for (int i = 9; i < 50; i += 10)
    EXPECT_NE(std::find(texts.begin(), texts.end(), line(i)), texts.end()) << line(i) << " dropped";
  EXPECT_EQ(speech.others.skippedUntold(), 37u);
}

// News cut is begun again once; cut again, it is left to the history and
// counted in the note (news addressed to the player in a note of its own),
// never begun a third time. People's words are never lost to cuts: cut
// twice, they wait for a real pause and are said whole then.
TEST_F(OthersLines, NewsIsBegunAgainOnceAtMostWordsAreKept) {
  speech.others.toMeDroppedText = [](std::size_t n) { return std::to_string(n) + " for you in the history"; };
  Speech::Voice const host = speech.as(Speech::Owner::host());
  struct Case {
    std::string words;
    bool theirs;
    bool toMe;
    char const* note;
  };
  for (Case const& c : {Case{"to all", false, false, "1 skipped"}, Case{"to you", false, true, "1 for you in the history"},
                        Case{"a word", true, false, nullptr}, Case{"a word to you", true, true, nullptr}}) {
    speech.silence();
    if (c.theirs)
      host.sayTheirs(c.words, false, c.toMe);
    else
      host.sayOthers(c.words, c.toMe);
    int begun = 0;
    for (int key = 0; key < 5; ++key) {
      speech.update(0.01);
      if (speech.saying(c.words)) ++begun;
      speech.others.keyed();
      screen.lineNow("answer " + std::to_string(key));
      speech.update(0.01);
      speech.update(5);  // the answer is said
    }
    auto said = out.spoken();
    if (c.note) {
      EXPECT_EQ(begun, 2) << c.words;
      EXPECT_FALSE(speech.willSay(c.words)) << c.words;
      for (int frame = 0; frame < 400; ++frame) speech.update(0.1);
      said = out.spoken();
      EXPECT_TRUE(std::find(said.begin(), said.end(), c.note) != said.end()) << c.note;
    } else {
      EXPECT_GE(begun, 2) << c.words;
      EXPECT_TRUE(speech.willSay(c.words)) << c.words;
      for (int frame = 0; frame < 100; ++frame) speech.update(0.1);
      EXPECT_FALSE(speech.willSay(c.words)) << c.words;
      said = out.spoken();
      EXPECT_EQ(said.back(), c.words) << "said whole once the keys stop";
    }
  }
}

// A game that talks without a pause at a table leaves others no quiet
// stretch: a line of theirs that waited is said between two of its lines,
// never ahead of the player's turn.
TEST_F(OthersLines, AtATableWordsThatWaitedAreSaidBetweenTheGamesLines) {
  Speech::Voice const host = speech.as(Speech::Owner::host());
  Speech::Voice const game = speech.as(Speech::Owner::makeGame());
  host.sayTheirs("Bob: hello", false);
  double began = -1;
  double clock = 0;
  for (int frame = 0; frame < 300 && began < 0; ++frame, clock += 0.1) {
    speech.others.playing();
    if (game.idle()) game.say("the game goes on");
    speech.update(0.1);
    if (speech.saying("Bob: hello")) began = clock;
  }
  EXPECT_GE(began, OthersNews::kOthersDue);
  EXPECT_LT(began, OthersNews::kOthersDue + 3) << "within a line of the game's after it was due";

  // Never ahead of the turn.
  speech.silence();
  host.sayTheirs("Bob: again", false);
  for (int frame = 0; frame < 70; ++frame) {
    speech.others.playing();
    if (game.idle()) game.say("the game goes on");
    speech.update(0.1);
  }
  game.say("bot plays");
  game.sayTurn("your turn", [] { return true; });
  for (int frame = 0; frame < 100 && !speech.saying("your turn"); ++frame) {
    speech.others.playing();
    speech.update(0.1);
    EXPECT_FALSE(speech.saying("Bob: again"));
  }
}

// Each request the player made holds others' news on its own: the reply to
// one leaves the other owed, up to its own bound.
TEST_F(OthersLines, EachRequestOwedHoldsOthersNewsUntilItsOwnAnswer) {
  using Request = OthersNews::Request;
  struct Case {
    Request first;
    Request second;
  };
  for (Case const c : {Case{Request::Reply, Request::Move}, Case{Request::Move, Request::Opening},
                       Case{Request::Opening, Request::Reply}}) {
    SCOPED_TRACE(static_cast<int>(c.second));
    Speech speech{engine, out};
    speech.others.owe(c.first);
    double clock = 0;
    double began = -1;
    for (int frame = 0; frame < 40 && began < 0; ++frame, clock += 0.05) {
      // The second request goes out a little after the first; the first is
      // answered, and the casino talks on.
      if (frame == 2) speech.others.owe(c.second);
      if (frame == 4) speech.others.replied(c.first);
      if (frame == 5) speech.as(Speech::Owner::host()).sayTheirs("Bob: hi", false);
      speech.update(0.05);
      if (speech.saying("Bob: hi")) began = clock;
    }
    // Owed from the frame that began at 0.1 s, for a second at most: begun
    // in the frame in which that second runs out.
    EXPECT_GE(began, 0.1 + OthersNews::kOwedSeconds - 0.05 - 1e-6);
    EXPECT_LE(began, 0.1 + OthersNews::kOwedSeconds + 1e-6);
  }
}

// A game's answer that begins with the dealer's recorded line cuts their
// words being said as a spoken answer does; an effect sound does not.
TEST_F(OthersLines, AnAnswerBeginningWithARecordedLineCutsTheirWords) {
  Speech::Voice const host = speech.as(Speech::Owner::host());
  Speech::Voice const game = speech.as(Speech::Owner::makeGame());
  for (orv::Bus bus : {orv::Bus::Effects, orv::Bus::Dealer}) {
    speech.silence();
    host.sayTheirs(line(0), false);
    speech.update(0.01);
    ASSERT_TRUE(speech.saying(line(0)));
    game.interrupt();
    game.sound(dir / "call.ogg", std::nullopt, 1.0f, 1.0f, bus);
    EXPECT_EQ(speech.saying(line(0)), bus == orv::Bus::Effects) << static_cast<int>(bus);
  }
  EXPECT_EQ(waiting(), std::vector<std::string>{line(0)}) << "said again after the answer";
}

// Past the bound the casino's news goes before people's words, however
// old: the chat is what the player came to hear.
TEST_F(OthersLines, PastTheBoundNewsGoesBeforeWords) {
  Speech::Voice const host = speech.as(Speech::Owner::host());
  for (int i = 0; i < 8; ++i) host.sayTheirs("Bob: " + line(i), false);
  for (int i = 8; i < 20; ++i) screen.sayOthers(line(i));
  auto const texts = waiting();
  for (int i = 0; i < 8; ++i)
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Bob: " + line(i)), texts.end()) << i << " of Bob's dropped";
  EXPECT_GT(speech.others.skippedUntold(), 0u);
}

// What is heard counts, not bytes: 300 family emoji are 300 faces, not
// 7,500 bytes, and a line of them is not taken for minutes of speech.
TEST_F(OthersLines, TheBoundCountsWhatIsHeard) {
  std::string family;
  for (int i = 0; i < 100; ++i) family += "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
  screen.sayOthers("first");
  screen.sayOthers(family);  // 300 faces: 16.9 s
  EXPECT_EQ(waiting().size(), 2u) << "by bytes (2,200) it would be two minutes";
}

}  // namespace
