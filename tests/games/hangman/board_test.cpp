// The board: letters fold onto their base, a guess compares folded words,
// a hint never hangs the player, and the JSON form round-trips.

#include <gtest/gtest.h>

#include "games/hangman/board.h"
#include "games/hangman/letters.h"

namespace orv::hangman {
namespace {

using nlohmann::json;

// Sizes `shown` from the normalised word rather than the UTF-8 text, so "élève" gets five flags,
// one per character, though it takes seven bytes. The tests set `errors` or `shown` afterwards to
// start from a later moment of play.
Board boardOf(std::string const& word, int allowed = 6) {
  Board b;
  b.word = normalise(word);
  b.shown.assign(b.word.size(), false);
  b.allowed = allowed;
  return b;
}

// E uncovers places 0, 2 and 4, whatever their accents. 0xE9 is é, which folds onto the e already
// tried, so it is a repeat and costs nothing; z costs an error, while 7 neither costs one nor
// joins `tried`.
TEST(HangmanBoard, LettersOnEleve) {
  Board b = boardOf("élève");
  int count = -1;
  EXPECT_EQ(b.letter(U'E', &count), Board::Good);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(b.shown, (std::vector<bool>{true, false, true, false, true}));
  EXPECT_EQ(b.letter(0xE9, &count), Board::Repeat);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(b.errors, 0);
  EXPECT_EQ(b.letter(U'z', &count), Board::Bad);
  EXPECT_EQ(b.errors, 1);
  EXPECT_EQ(b.letter(U'7', &count), Board::NoLetter);
  EXPECT_EQ(b.tried, U"ez");
  EXPECT_EQ(b.letter(U'l', nullptr), Board::Good);
  EXPECT_FALSE(b.won);
  EXPECT_EQ(b.letter(U'V', nullptr), Board::Good);
  EXPECT_TRUE(b.won);
  EXPECT_EQ(b.letter(U'q', &count), Board::Closed);
}

// With e and l shown only the v is hidden, which is why the right guess counts one in
// `guessed_hidden`. Case and outer spaces don't matter, but an extra letter does.
TEST(HangmanBoard, WholeWordGuesses) {
  Board b = boardOf("élève");
  b.letter(U'e', nullptr);
  b.letter(U'l', nullptr);
  EXPECT_FALSE(b.guess("eleves"));
  EXPECT_EQ(b.errors, 1);
  EXPECT_TRUE(b.guess("  ELEVE "));
  EXPECT_EQ(b.guessed_hidden, 1);
  EXPECT_TRUE(b.won);
  EXPECT_EQ(b.hidden(), 0u);
  EXPECT_EQ(b.tried, U"el") << "a right guess leaves the tried letters alone";
  EXPECT_FALSE(b.guess("eleve")) << "closed";

  // Four errors of four allowed close the board, so even the right word is refused.
  Board hanged = boardOf("mot", 4);
  hanged.errors = 4;
  EXPECT_EQ(hanged.letter(U'x', nullptr), Board::Closed);
  EXPECT_FALSE(hanged.guess("mot"));
  EXPECT_EQ(hanged.errors, 4) << "no error counts once closed";
}

// From four errors of six, a hint makes five; a second would make six and hang the player, so it
// is refused at no cost.
TEST(HangmanBoard, HintCostsOneErrorAndNeverHangs) {
  std::mt19937 rng(5);
  Board b = boardOf("élève");
  b.errors = 4;
  char32_t letter = 0;
  ASSERT_TRUE(b.hint(rng, &letter));
  EXPECT_EQ(b.errors, 5);
  EXPECT_TRUE(letter == U'e' || letter == U'l' || letter == U'v');
  EXPECT_EQ(b.tried, std::u32string(1, letter));
  EXPECT_FALSE(b.hint(rng, &letter)) << "one error left";
  EXPECT_EQ(b.errors, 5);

  // One a is still hidden: the hint must draw it and so wins the word, but letters a hint uncovers
  // don't count as guessed.
  Board last = boardOf("aa");
  last.shown = {true, false};
  ASSERT_TRUE(last.hint(rng, &letter));
  EXPECT_EQ(letter, U'a');
  EXPECT_TRUE(last.won);
  EXPECT_EQ(last.guessed_hidden, 0);
}

// Two hints uncover a and b for one error each. The hyphen stays hidden, so `hidden()` still
// counts one while `letterHidden()` is false.
TEST(HangmanBoard, AHintNeverDrawsACharacterThatIsNoLetter) {
  std::mt19937 rng(1);
  Board b = boardOf("a-b");
  for (int i = 0; i < 2; ++i) {
    char32_t letter = 0;
    ASSERT_TRUE(b.hint(rng, &letter));
    EXPECT_NE(letter, 0u);
  }
  EXPECT_FALSE(b.letterHidden());
  EXPECT_EQ(b.hidden(), 1u);
  EXPECT_FALSE(b.hint(rng, nullptr)) << "only the hyphen is hidden";
  EXPECT_EQ(b.tried.find(char32_t(0)), std::u32string::npos);
  EXPECT_EQ(b.errors, 2);
  EXPECT_TRUE(b.guess("a b")) << "a whole-word guess uncovers it";
}

TEST(HangmanBoard, JsonFormRoundTripsAndClamps) {
  Board b;
  // Of the four flags for three letters, the 1 is no boolean and reads as hidden, and the fourth
  // is dropped. `errors` stays at 15, above the allowed 4.
  ASSERT_TRUE(b.load(json::parse(R"({"word": "Été", "shown": [true, false, 1, true], "tried": "t",
                                     "errors": 15, "allowed": 3, "level": 7, "won": false})")));
  EXPECT_EQ(b.word, U"\u00E9t\u00E9");
  EXPECT_EQ(b.shown, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(b.errors, 15);
  EXPECT_EQ(b.allowed, 4);
  EXPECT_EQ(b.level, 5);
  EXPECT_TRUE(b.closed());
  json const saved = b.save();
  EXPECT_EQ(saved["word"], "été");
  Board back;
  ASSERT_TRUE(back.load(saved));
  EXPECT_EQ(back.save(), saved);

  // Loading replaces the whole board: the word held from the previous load goes, and missing keys
  // take their defaults.
  ASSERT_TRUE(back.load(json::parse(R"({"allowed": 12})")));
  EXPECT_EQ(back.allowed, 10);
  EXPECT_TRUE(back.word.empty());
  ASSERT_TRUE(back.load(json::object()));
  EXPECT_EQ(back.allowed, 6);
  EXPECT_EQ(back.level, 1);
}

// Each text has one value of the wrong type, and the load must fail before it touches the word
// already there.
TEST(HangmanBoard, MalformedJsonChangesNothing) {
  for (char const* bad : {R"([])", R"(null)", R"({"word": 5})", R"({"shown": true})", R"({"errors": "2"})",
                          R"({"won": 1})", R"({"tried": ["a"]})"}) {
    Board b = boardOf("mot");
    EXPECT_FALSE(b.load(json::parse(bad))) << bad;
    EXPECT_EQ(b.word, U"mot") << bad;
  }
}

}  // namespace
}  // namespace orv::hangman
