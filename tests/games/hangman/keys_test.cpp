// The player's keys: reviewing the word, the letter and word forms, the
// hint, and the spoken questions.

#include <algorithm>

#include "api/orv.h"
#include "table_fixture.h"

namespace orv::test {
namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

TEST_F(HangmanTableTest, ReviewingTheWord) {
  onWord("chat");
  table.game.letter("c");
  table.game.letter("t");
  table.flush(ctx);
  // Called only to drop what the two letters made the table say, so that each case hears its own
  // key alone.
  said();
  struct Case {
    Action key;
    Strings words;
    std::size_t quiet;  // lines shown without speech so far
    int cursor;
  };
  // The cases share one cursor and must run in this order. On c _ _ t it goes 0, 1, 3, 3, 0, 1;
  // LEFT at 0 and RIGHT at 3 stay and repeat the edge. `quiet` is a running count and grows only
  // at the two steps onto position 1.
  Case const cases[] = {
      {ORV_ACTION_LEFT, {"Top, C"}, 0, 0},  // the edge, with its sound
      {ORV_ACTION_RIGHT, {}, 1, 1},         // a hidden position only ticks
      {ORV_ACTION_LAST, {"Bottom, T"}, 1, 3}, {ORV_ACTION_RIGHT, {"Bottom, T"}, 1, 3},
      {ORV_ACTION_FIRST, {"Top, C"}, 1, 0},   {ORV_ACTION_RIGHT, {}, 2, 1},
  };
  for (auto const& c : cases) {
    press(c.key);
    EXPECT_EQ(said(), c.words) << c.key;
    EXPECT_EQ(shownQuietly().size(), c.quiet) << c.key;
    EXPECT_EQ(table.cursor, c.cursor) << c.key;
  }
  EXPECT_EQ(shownQuietly().back(), "hangman.blank");
  onWord("ab");
  table.cursor = 1;
  press(ORV_ACTION_LAST);
  EXPECT_EQ(said(), Strings{"Bottom, hangman.blank"}) << "a hidden position at an edge is spoken";

  // The one position is both first and last, and "Top" is said even for the key that goes right.
  onWord("a");
  table.game.letter("a");
  press(ORV_ACTION_RIGHT);
  EXPECT_EQ(said(), Strings{"Top, A"}) << "a word of one position";
}

TEST_F(HangmanTableTest, AskingToPlayWhileTheLostWordIsToldWaitsForTheReveal) {
  onWord("chat");
  // None of these letters is in chat. There are more than the usual six errors, and playing()
  // stops the loop at the letter that loses the word.
  for (char const* wrong : {"z", "x", "w", "v", "u", "q", "y", "k"})
    if (table.playing()) table.game.letter(wrong);
  table.flush(ctx);
  ASSERT_FALSE(table.playing());
  // Twice while the sounds of the rope play before the reveal: told once, after it.
  press(ORV_ACTION_HANGMAN_LETTER);
  press(ORV_ACTION_HANGMAN_GUESS);
  Strings const heard = said();
  // Needed before back() and the unsigned size() - 2 below, which would reach outside a shorter
  // list.
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard.back(), "hangman.between_words");
  EXPECT_EQ(heard[heard.size() - 2], "hanged chat");
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "hangman.between_words"), 1);
  EXPECT_TRUE(forms.empty());

  press(ORV_ACTION_HANGMAN_LETTER);
  EXPECT_EQ(said(), Strings{"hangman.between_words"}) << "at once when nothing else is said";
}

TEST_F(HangmanTableTest, HeldKeysAndReleasesDoNothing) {
  onWord("chat");
  press(ORV_ACTION_HANGMAN_WORD, true);
  // The first flag is false for a release, where OnlineQuestions sends true for a press.
  table.input(ctx, Input{ORV_ACTION_HANGMAN_WORD, false, false});
  EXPECT_EQ(said(), Strings{});
}

TEST_F(HangmanTableTest, QuestionsBeforeTheFirstWord) {
  struct Case {
    Action key;
    std::string answer;
  };
  // Without a word the review keys answer no_word, and the letter key and the question of whose
  // turn it is answer between_words. Errors and points still have an answer: nothing is lost yet,
  // so all 6 errors are left.
  Case const cases[] = {
      {ORV_ACTION_LEFT, "hangman.no_word"},
      {ORV_ACTION_FIRST, "hangman.no_word"},
      {ORV_ACTION_LAST, "hangman.no_word"},
      {ORV_ACTION_HANGMAN_WORD, "hangman.no_word"},
      {ORV_ACTION_HANGMAN_ERRORS_LEFT, "left 6"},
      {ORV_ACTION_HANGMAN_TRIED, "hangman.tried_none"},
      {ORV_ACTION_ROUND, "info 1/5"},
      {ORV_ACTION_SCORE, "points 0 won 0"},
      {ORV_ACTION_HANGMAN_ALL_POINTS, "points 0 won 0"},
      {ORV_ACTION_HANGMAN_SEATED, "Me"},
      {ORV_ACTION_WHOSE_TURN, "hangman.between_words"},
      {ORV_ACTION_ADD_BOT, "platform.local_no_bots_here"},
      {ORV_ACTION_HANGMAN_LETTER, "hangman.between_words"},
  };
  for (auto const& c : cases) {
    press(c.key);
    EXPECT_EQ(said(), Strings{c.answer}) << c.key;
  }
  EXPECT_TRUE(forms.empty());
}

TEST_F(HangmanTableTest, QuestionsDuringAWord) {
  table.start(ctx, IGame::Mode::New);
  untilWordOpen();
  // z is expected to be wrong whichever word was drawn, so the list of tried letters has none on
  // its good side and Z on the other.
  table.game.letter("z");
  table.flush(ctx);
  said();
  struct Case {
    Action key;
    std::string answer;
  };
  Case const cases[] = {
      {ORV_ACTION_ROUND, "info 1/5"},
      {ORV_ACTION_HANGMAN_RULES, "rules 6 1 5 English"},
      {ORV_ACTION_WHOSE_TURN, "hangman.t_your_turn"},
      {ORV_ACTION_HANGMAN_TRIED, "tried hangman.none / Z"},
  };
  for (auto const& c : cases) {
    press(c.key);
    EXPECT_EQ(said(), Strings{c.answer}) << c.key;
  }
}

TEST_F(HangmanTableTest, TheLetterFormAsksAgainUntilItGetsOneLetter) {
  onWord("élève");
  press(ORV_ACTION_HANGMAN_LETTER);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].title, "hangman.letter_title");
  ASSERT_EQ(forms[0].fields.size(), 1u);
  EXPECT_EQ(forms[0].fields[0].label, "hangman.letter_field");
  EXPECT_EQ(forms[0].fields[0].kind, FormField::Text);
  EXPECT_EQ(forms[0].fields[0].value, "");

  // Each refused text opens a new form whose title begins with the reason, so forms grows by one
  // each time: four after ab, the blanks and the hyphen. Blanks alone get a reason of their own.
  answer("ab");
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[1].title, "hangman.one_letter hangman.letter_title");
  answer("  ");
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_EQ(forms[2].title, "hangman.type_a_letter hangman.letter_title");
  answer("-");
  EXPECT_EQ(forms[3].title, "hangman.one_letter hangman.letter_title");
  answer("\u00C9");
  EXPECT_EQ(forms.size(), 4u) << "accepted";
  EXPECT_EQ(said(), Strings{"good E 3 left 6"});

  forms.back().done(false, {});
  EXPECT_EQ(forms.size(), 4u) << "a cancelled form does nothing";
  // The word ends while the form's callback can still be called. The late l must not reach the
  // board, so tried keeps only the e from before.
  table.game.word("eleve");
  answer("l");
  EXPECT_EQ(table.game.board.tried, U"e") << "dropped once the word has ended";
}

TEST_F(HangmanTableTest, TheWordFormTakesLettersOnly) {
  onWord("élève");
  press(ORV_ACTION_HANGMAN_GUESS);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].title, "hangman.word_title");
  EXPECT_EQ(forms[0].fields[0].label, "hangman.word_field");
  // A space or hyphen inside the text is refused, while the spaces around ELEVE below are trimmed.
  for (char const* bad : {"él ève", "é-lève", "", "   "}) {
    answer(bad);
    EXPECT_EQ(forms.back().title, "hangman.letters_only hangman.word_title") << bad;
  }
  EXPECT_EQ(table.game.board.errors, 0) << "a refused text costs nothing";
  answer("  ELEVE ");
  EXPECT_TRUE(table.game.board.won);
  // 10 for the level, 30 with no error made and 3 for each of the five hidden positions give 55.
  EXPECT_EQ(said(), Strings{"won élève 55"});
}

TEST_F(HangmanTableTest, WithoutHostFormsReturnDoesNothing) {
  // The keys have to look at showForm before calling it. A word is open, so the silence does not
  // come from the between_words answer, which would be spoken.
  ctx.showForm = nullptr;
  onWord("mot");
  press(ORV_ACTION_HANGMAN_LETTER);
  press(ORV_ACTION_HANGMAN_GUESS);
  EXPECT_EQ(said(), Strings{});
}

TEST_F(HangmanTableTest, TheHintKey) {
  onWord("aa", 4);
  // 3 of 4 errors leave one, too few to pay for a hint.
  table.game.board.errors = 3;
  press(ORV_ACTION_HANGMAN_HINT);
  EXPECT_EQ(said(), Strings{"hangman.hint_refused"});
  table.game.board.errors = 0;
  press(ORV_ACTION_HANGMAN_HINT);
  // The hint opens both positions and takes one error of 4. The bonus is 30 * 3 / 4 = 22.5,
  // rounded to 23, and with 10 for the level that makes 33.
  EXPECT_EQ(said(), (Strings{"hint A 2 left 3", "won aa 33"}));
  press(ORV_ACTION_HANGMAN_HINT);
  // The table answers by itself once the word is over; Game::hint on a closed board would have
  // recorded hint_refused.
  EXPECT_EQ(said(), Strings{"hangman.between_words"});
}

TEST_F(HangmanTableTest, OnlineQuestions) {
  HangmanTable online(true);
  // Bob has no "points" on purpose: the table must read that as 0.
  online.players = json::parse(R"([{"name": "Ann", "points": 12}, {"name": "Bob"}])");
  online.myName = "Ann";
  online.you = 0;
  auto ask = [&](Action a) {
    online.input(ctx, Input{a, true, false});
    return said();
  };
  EXPECT_EQ(ask(ORV_ACTION_HANGMAN_ALL_POINTS), Strings{"Ann 12; Bob 0"});
  EXPECT_EQ(ask(ORV_ACTION_HANGMAN_SEATED), Strings{"2: Ann, Bob"});

  online.phase = "choosing";
  online.chooser = "Bob";
  EXPECT_EQ(ask(ORV_ACTION_WHOSE_TURN), Strings{"Bob chooses"});
  // The same phase gives another answer once chooser equals myName, which is what choosing() goes
  // by.
  online.chooser = "Ann";
  EXPECT_TRUE(online.choosing());
  EXPECT_EQ(ask(ORV_ACTION_WHOSE_TURN), Strings{"choose in 60"});

  online.phase = "playing";
  online.chooser = "Cid";
  online.toAct = "Bob";
  online.game.board.word = U"mot";
  // shown must have one flag for each letter of the word; all false means nothing is found yet.
  online.game.board.shown.assign(3, false);
  EXPECT_EQ(ask(ORV_ACTION_WHOSE_TURN), Strings{"turn of Bob"});
  // When all race at once toAct no longer counts: it still says Bob, yet the answer is that it is
  // your turn.
  ASSERT_TRUE(online.game.settings.load(json{{"mode", "each_race"}}));
  EXPECT_EQ(ask(ORV_ACTION_WHOSE_TURN), Strings{"hangman.t_your_turn"});

  // With no players listed the answer falls back to the game's own points and words won.
  online.players = json::array();
  EXPECT_EQ(ask(ORV_ACTION_HANGMAN_ALL_POINTS), Strings{"points 0 won 0"});
}

}  // namespace
}  // namespace orv::test
