// The table's texts, its move gate and the narration of events.

#include "table_fixture.h"

#include "api/orv.h"
#include "games/hangman/letter_name.h"

namespace orv::test {
namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

// Names are spoken in upper case whichever case is given, with the accent after the base letter:
// 0xE7 (ç) gives "C+cedilla". A sign without a phrase, such as the hyphen, is spoken as itself.
TEST_F(HangmanTableTest, LetterNames) {
  EXPECT_EQ(hangmanLetterName(ctx, 0xE7), "C+cedilla");
  EXPECT_EQ(hangmanLetterName(ctx, U'C'), "C");
  EXPECT_EQ(hangmanLetterName(ctx, 0xC9), "E+acute");
  EXPECT_EQ(hangmanLetterName(ctx, U'-'), "-");
  EXPECT_EQ(hangmanLetterName(ctx, 0xE5), "A+hangman.accent_ring") << "a missing phrase says its key";
}

// Each text is built from the current board, so the test changes the board and asks again.
TEST_F(HangmanTableTest, BoardTexts) {
  EXPECT_EQ(table.wordText(ctx), "");
  EXPECT_EQ(table.triedText(ctx), "hangman.tried_none");
  onWord("élève");
  table.game.letter("z");
  EXPECT_EQ(table.triedText(ctx), "tried hangman.none / Z");
  // A plain "e" opens é, è and e together. The positions are read with their accents, while the
  // list of tried letters shows the E only once.
  table.game.letter("e");
  EXPECT_EQ(table.wordText(ctx), "E+acute, hangman.blank, E+grave, hangman.blank, E");
  EXPECT_EQ(table.triedText(ctx), "tried E / Z");
  EXPECT_EQ(table.errorsLeftText(ctx), "left 5");
  // More errors than allowed give 0 left, not a negative number.
  table.game.board.errors = 15;
  EXPECT_EQ(table.errorsLeftText(ctx), "left 0");

  onWord("a");
  table.game.letter("a");
  EXPECT_EQ(table.wordText(ctx), "A") << "one position, no separator";
  // The single position is still marked as shown from the guess above, so it is the code point 0,
  // not a hidden place, that gives the blank.
  table.game.board.word = {0};
  EXPECT_EQ(table.placeText(ctx, 0), "hangman.blank") << "a shown code point 0 is a blank";
}

// mayMove does more than answer: when it refuses, it also speaks the reason. playing() is the
// silent check, false without a word, after a win, once the errors are used up, and when the table
// is over.
TEST_F(HangmanTableTest, MoveGateLocal) {
  EXPECT_FALSE(table.playing());
  EXPECT_FALSE(table.mayMove(ctx));
  EXPECT_EQ(said(), (Strings{"hangman.between_words"}));
  onWord("mot");
  EXPECT_TRUE(table.mayMove(ctx));
  table.game.word("mot");
  EXPECT_FALSE(table.playing()) << "a won word closes until the next one";
  onWord("mot", 4);
  table.game.board.errors = 4;
  EXPECT_FALSE(table.playing());
  onWord("mot");
  table.over = true;
  EXPECT_FALSE(table.playing());
}

TEST_F(HangmanTableTest, MoveGateOnline) {
  // The state a server would send is set directly on the table. It is Bob's turn and Ann is the
  // local player, so the modes with turns must refuse her.
  HangmanTable online(true);
  online.game.board.word = U"mot";
  online.game.board.shown.assign(3, false);
  online.phase = "playing";
  online.myName = "Ann";
  online.toAct = "Bob";
  online.chooser = "Cid";
  struct Case {
    int you;
    std::string mode;
    std::string chooser;
    bool may;
    std::string said;
  };
  // A spectator (you is -1) only watches. With turns, a player must be the one to act; in the race
  // and timer modes everybody may guess at once. Whoever chose the word is told to wait, even in a
  // race. An empty text means that nothing is spoken.
  Case const cases[] = {
      {-1, "table_race", "Cid", false, "hangman.watching"},
      {0, "table_turns", "Cid", false, "hangman.not_your_turn"},
      {0, "chosen", "Cid", false, "hangman.not_your_turn"},
      {0, "table_race", "Cid", true, ""},
      {0, "each_timer", "Cid", true, ""},
      {0, "each_race", "Cid", true, ""},
      {0, "table_race", "Ann", false, "hangman.between_words"},
  };
  for (auto const& c : cases) {
    online.you = c.you;
    online.chooser = c.chooser;
    // Only the mode is given; the other settings keep their values from one row to the next.
    ASSERT_TRUE(online.game.settings.load(json{{"mode", c.mode}}));
    EXPECT_EQ(online.mayMove(ctx), c.may) << c.mode;
    auto const words = said();
    EXPECT_EQ(words, c.said.empty() ? Strings{} : Strings{c.said}) << c.mode;
  }
  online.chooser = "Cid";
  // The same mode that refused above now allows the move, as the turn has passed to the local
  // player.
  online.toAct = "Ann";
  ASSERT_TRUE(online.game.settings.load(json{{"mode", "table_turns"}}));
  EXPECT_TRUE(online.mayMove(ctx));
}

// Whose turn it is, asked by somebody who does not guess this word: the
// chooser and a spectator hear who plays.
TEST_F(HangmanTableTest, WhoseTurnForThoseWhoDoNotGuess) {
  HangmanTable online(true);
  online.game.board.word = U"mot";
  online.game.board.shown.assign(3, false);
  online.phase = "playing";
  online.myName = "Ann";
  online.toAct = "Bob";
  ASSERT_TRUE(online.game.settings.load(json{{"mode", "chosen"}}));
  // The question must not go through the move gate, which would refuse the chooser and the
  // spectator with other texts.
  online.chooser = "ann";
  online.you = 0;
  online.input(ctx, Input{ORV_ACTION_WHOSE_TURN, true, false});
  EXPECT_EQ(said(), Strings{"turn of Bob"}) << "the chooser";
  online.chooser = "Cid";
  online.you = -1;
  online.input(ctx, Input{ORV_ACTION_WHOSE_TURN, true, false});
  EXPECT_EQ(said(), Strings{"turn of Bob"}) << "a spectator";
  // Outside a word the answer depends on the phase: while a word is being chosen it names the
  // chooser, and between words no name is given at all.
  online.phase = "choosing";
  online.input(ctx, Input{ORV_ACTION_WHOSE_TURN, true, false});
  EXPECT_EQ(said(), Strings{"Cid chooses"});
  online.phase = "between";
  online.input(ctx, Input{ORV_ACTION_WHOSE_TURN, true, false});
  EXPECT_EQ(said(), Strings{"hangman.between_words"});
}

// The engine queues events and flush speaks them in order, then empties the queue. The errors
// count down from 4: x, the wrong word, q and w each cost one, and at 0 the hanging follows.
TEST_F(HangmanTableTest, NarratesTheLocalEngine) {
  onWord("élève", 4);
  // Added by hand because putting a word on the board queues no start event. The cursor is moved
  // off 0 so that the check below can show that it returns to the start for a new word.
  table.game.events.push_back({{"t", "word_start"}, {"n", 2}, {"of", 5}, {"length", 5}, {"errors", 4}});
  table.cursor = 3;
  table.game.letter("E");
  table.game.letter("x");
  table.game.word("eleves");
  table.game.letter("q");
  table.game.letter("w");
  table.flush(ctx);
  EXPECT_TRUE(table.game.events.empty());
  EXPECT_EQ(table.cursor, 0);
  EXPECT_EQ(said(), (Strings{"word 2/5 length 5 errors 4", "good E 3 left 4", "bad X left 3", "wrong eleves left 2",
                             "bad Q left 1", "bad W left 0", "hanged élève"}));
  EXPECT_EQ(speech.history.entries.back().text, "hanged élève");

  onWord("été");
  // The same key is narrated differently by word: in "élève" it opens é, è and e and is called E,
  // in "été" both places hold é and it is called E+acute.
  table.game.letter("e");
  table.game.word("ete");
  table.flush(ctx);
  EXPECT_EQ(said(), (Strings{"good E+acute 2 left 6", "won été 43"})) << "a right guess itself is silent";
}

// A letter already tried costs nothing and is not spoken; it only advances the clock sound, which
// alternates 1, 2, 1.
TEST_F(HangmanTableTest, RepeatsTickAndGroansCycle) {
  onWord("mot");
  table.game.letter("m");
  table.flush(ctx);
  said();
  for (int i = 0; i < 3; ++i) table.game.letter("m");
  table.flush(ctx);
  EXPECT_EQ(said(), Strings{}) << "a repeated letter makes no speech";
  EXPECT_EQ(table.clock, 1) << "1, 2, 1";

  std::vector<int> groans;
  // Four wrong letters, still within the six errors allowed. The groan runs through 1, 2, 3 and
  // back to 1, as 3 % 3 + 1 is 1, so four are needed to see the wrap.
  for (char const* l : {"a", "b", "c", "d"}) {
    table.game.letter(l);
    table.flush(ctx);
    groans.push_back(table.groan);
  }
  for (std::size_t i = 1; i < groans.size(); ++i) EXPECT_EQ(groans[i], groans[i - 1] % 3 + 1);
}

// A hint opens every place of its letter and costs one error: "aa" is completed by one hint with 5
// left. The later events go straight to say(), so the board set before them decides the wording.
TEST_F(HangmanTableTest, HintNarration) {
  onWord("aa");
  table.game.hint(table.rng);
  table.flush(ctx);
  EXPECT_EQ(said(), (Strings{"hint A 2 left 5", "won aa 35"}));
  table.say(ctx, {{"t", "hint_refused"}, {"errors_left", 5}});
  EXPECT_EQ(said(), Strings{"hangman.hint_nothing"}) << "every position is shown";
  // Places are hidden again, so the refusal is now about the errors left, unless the event itself
  // says that the letters were found.
  onWord("mot");
  table.say(ctx, {{"t", "hint_refused"}, {"errors_left", 1}});
  EXPECT_EQ(said(), Strings{"hangman.hint_refused"});
  table.say(ctx, {{"t", "hint_refused"}, {"errors_left", 1}, {"found", true}});
  EXPECT_EQ(said(), Strings{"hangman.hint_nothing"});
  // The letter is a string holding one zero character; a "\0" literal would convert to an empty
  // string. The name comes out empty, which leaves two spaces in the text.
  table.say(ctx, {{"t", "hint"}, {"letter", std::string(1, '\0')}, {"count", 1}, {"errors_left", 3}});
  EXPECT_EQ(said(), Strings{"hint  1 left 3"}) << "a code point 0 is never spoken";
}

TEST_F(HangmanTableTest, NarratesServerEvents) {
  HangmanTable online(true);
  online.myName = "Ann";
  struct Case {
    json event;
    Strings lines;
  };
  // Rows come in pairs where the player matters: an event of another player carries the name, one
  // of the local player does not. Optional members such as "seconds" add their text only when
  // present, and missing points are read as 0. An unknown event or an object without a type is
  // silently skipped.
  Case const cases[] = {
      {{{"t", "good"}, {"player", "Bob"}, {"letter", "e"}, {"count", 2}, {"errors_left", 4}},
       {"Bob: good E 2 left 4"}},
      {{{"t", "good"}, {"player", "Ann"}, {"letter", "e"}, {"count", 2}, {"errors_left", 4}}, {"good E 2 left 4"}},
      {{{"t", "won"}, {"player", "Bob"}, {"word", "chat"}, {"points", 40}}, {"Bob won chat 40"}},
      {{{"t", "won"}, {"player", "Ann"}, {"word", "chat"}, {"points", 40}}, {"won chat 40"}},
      {{{"t", "word_start"}, {"n", 1}, {"of", 3}, {"length", 4}, {"errors", 6}, {"chooser", "Bob"}, {"seconds", 90}},
       {"word 1/3 length 4 errors 6 by Bob 90 s"}},
      {{{"t", "word_start"}, {"n", 1}, {"of", 3}, {"length", 4}, {"errors", 6}, {"chooser", "Ann"}},
       {"word 1/3 length 4 errors 6 hangman.you_chose"}},
      {{{"t", "turn"}, {"player", "Bob"}}, {"turn Bob"}},
      {{{"t", "turn"}, {"player", "Ann"}}, {"hangman.t_your_turn"}},
      {{{"t", "chosen"}, {"player", "Ann"}}, {}},
      {{{"t", "chosen_random"}, {"player", "Ann"}}, {"hangman.chosen_random_you"}},
      {{{"t", "word_end"}, {"results", json::array()}}, {"points: "}},
      {{{"t", "word_end"}, {"results", {{{"name", "Bob"}, {"points", 12}}, {{"name", "Ann"}}}}},
       {"points: Bob 12; Ann 0"}},
      {{{"t", "game_end"}, {"words", 3}, {"standings", {{{"name", "Bob"}, {"points", 50}, {"won", 2}}}}},
       {"end online 3", "Bob 50 2"}},
      {{{"t", "no_such_event"}}, {}},
      {json::object(), {}},
  };
  for (auto const& c : cases) {
    online.say(ctx, c.event);
    EXPECT_EQ(said(), c.lines) << c.event.dump();
  }
}

// The score submitted is the average per word, 45, not the 90 points, so games of different length
// can be compared. An equal second result is stored too but is no new best.
TEST_F(HangmanTableTest, GameEndReachesTheLocalScoresOnlyAtALocalTable) {
  json const end{{"t", "game_end"}, {"points", 90}, {"won", 2}, {"words", 2}, {"average", 45}};
  table.say(ctx, end);
  EXPECT_EQ(said(), (Strings{"end 2/2 90 average 45", "common.new_high_score"}));
  EXPECT_EQ(storage.highScore("hangman"), 45);
  table.say(ctx, end);
  EXPECT_EQ(said(), (Strings{"end 2/2 90 average 45"})) << "no new best";
  EXPECT_EQ(storage.scores("hangman").size(), 2u) << "every game is submitted";

  // The online average of 450 would beat 45 by far, so an unchanged list shows that nothing was
  // submitted.
  HangmanTable online(true);
  online.say(ctx, json{{"t", "game_end"}, {"points", 900}, {"won", 2}, {"words", 2}, {"average", 450}});
  EXPECT_EQ(storage.highScore("hangman"), 45);
  EXPECT_EQ(storage.scores("hangman").size(), 2u);
}

}  // namespace
}  // namespace orv::test
