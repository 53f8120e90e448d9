// The word lists: which lines count, what a second load keeps, and how a
// word is drawn.

#include <gtest/gtest.h>

#include "games/hangman/words.h"
#include "support/temp_dir.h"

namespace orv::hangman {
namespace {

using Strings = std::vector<std::string>;

// A line needs a word, a tab and a level from 1 to 5. The number is read leniently: a leading
// space or plus sign and trailing text are accepted, and a further column is ignored. Levels 0 and
// 7, a non-number and a line without a tab are dropped. Windows line ends and a last line without
// one both work. Level n is stored in levels[n - 1].
TEST(HangmanWords, LinesThatCountAndLinesSkipped) {
  test::TempDir dir;
  test::writeFile(dir / "fr.txt",
                  "maison\t2\r\n"
                  "maison7\t7\n"
                  "maison0\t0\n"
                  "maisonx\tx\n"
                  "maisonseule\n"
                  "note\t2\tremarque\n"
                  "espace\t 3\n"
                  "suite\t3abc\n"
                  "signe\t+4\n"
                  "\t1\n"
                  "deux mots\t5\n"
                  "fin\t1");
  Words words;
  ASSERT_TRUE(words.load(dir.path(), "fr"));
  EXPECT_EQ(words.language, "fr");
  EXPECT_EQ(words.levels[0], (Strings{"fin"})) << "a line with an empty word is skipped";
  EXPECT_EQ(words.levels[1], (Strings{"maison", "note"}));
  EXPECT_EQ(words.levels[2], (Strings{"espace", "suite"}));
  EXPECT_EQ(words.levels[3], (Strings{"signe"}));
  EXPECT_EQ(words.levels[4], (Strings{"deux mots"}));
}

// A failed load does not keep the earlier list: the levels are emptied and the language is still
// set to the one asked for. Both ways to fail are tried after a good load, so old words would
// show.
TEST(HangmanWords, ASecondLoadReplacesEverything) {
  test::TempDir dir;
  test::writeFile(dir / "fr.txt", "maison\t1\n");
  test::writeFile(dir / "en.txt", "junk\n\t3\n");
  Words words;
  ASSERT_TRUE(words.load(dir.path(), "fr"));
  EXPECT_FALSE(words.load(dir.path(), "en")) << "no valid line";
  EXPECT_EQ(words.language, "en");
  for (auto const& level : words.levels) EXPECT_TRUE(level.empty());
  ASSERT_TRUE(words.load(dir.path(), "fr"));
  EXPECT_FALSE(words.load(dir.path(), "de")) << "no file";
  EXPECT_EQ(words.language, "de");
  EXPECT_TRUE(words.levels[0].empty());
}

// Levels outside the range are clamped, 0 to 1 and 9 to 5. An empty level gives an empty string
// instead of a word from its neighbour.
TEST(HangmanWords, PickStaysInItsLevelAndAvoidsUsedWords) {
  Words words;
  words.levels[0] = {"un"};
  words.levels[2] = {"alpha", "beta", "gamma"};
  words.levels[4] = {"cinq"};
  std::mt19937 rng(3);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(words.pick(0, rng, {}), "un");
    EXPECT_EQ(words.pick(9, rng, {}), "cinq");
    EXPECT_EQ(words.pick(3, rng, {"alpha", "gamma"}), "beta");
    EXPECT_EQ(words.pick(2, rng, {}), "") << "an empty level never borrows";
  }
  std::set<std::string> seen;
  // When every word of the level has been used, the used list no longer counts. The fixed seed
  // keeps the 200 draws repeatable, and so many make it practically certain that all three words
  // appear.
  for (int i = 0; i < 200; ++i) seen.insert(words.pick(3, rng, {"alpha", "beta", "gamma"}));
  EXPECT_EQ(seen, (std::set<std::string>{"alpha", "beta", "gamma"})) << "an exhausted level repeats any word";
}

}  // namespace
}  // namespace orv::hangman
