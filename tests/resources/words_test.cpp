// The generated hangman word lists: the line format the game reads, words
// made of letters only, every level stocked, and no excluded word.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <set>
#include <sstream>

#include "support/temp_dir.h"
#include "support/build_paths.h"

namespace fs = std::filesystem;

namespace {

// Turns UTF-8 into code points, so that lengths and letters are counted as a player sees them. The
// first byte gives the length and its own low bits, and each further byte adds six: C3 A9 becomes
// 3 << 6 | 0x29, which is U+00E9, é.
std::u32string decodeUtf8(std::string const& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = s[i];
    int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
    // The bound on i + k keeps a sequence cut off at the end of the string from reading past it.
    for (int k = 1; k < len && i + k < s.size(); ++k) c = c << 6 | (s[i + k] & 0x3F);
    out.push_back(c);
    i += len;
  }
  return out;
}

// A lower-case letter a player can type: a to z or one of the accented
// letters that fold onto them (U+00E0..U+00FF without æ, ð, ÷, ø, þ).
bool isLetter(char32_t c) {
  if (c >= U'a' && c <= U'z') return true;
  if (c < 0xE0 || c > 0xFF) return false;
  return c != 0xE6 && c != 0xF0 && c != 0xF7 && c != 0xF8 && c != 0xFE;
}

// Takes the accent off a letter that isLetter accepts. Only code points below 0x80 or from 0xE0 to
// 0xFF may be passed, since the rest would index outside the table. A question mark stands where
// isLetter refuses the character. For é, 0xE9 - 0xE0 is 9, which holds 'e'.
char32_t base(char32_t c) {
  static constexpr char const* bases = "aaaaaa?ceeeeiiii?nooooo??uuuuy?y";
  return c < 0x80 ? c : char32_t(bases[c - 0xE0]);
}

std::string folded(std::string const& word) {
  std::string out;
  for (char32_t c : decodeUtf8(word)) out.push_back(char(base(c)));
  return out;
}

// Words of level n are in levels[n - 1]; lines that break the format are described in `problems`
// and left out of the levels.
struct WordList {
  std::array<std::vector<std::string>, 5> levels;
  std::vector<std::string> problems;
};

WordList readList(fs::path const& file) {
  WordList list;
  std::istringstream in(orv::test::readFile(file));
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    auto tab = line.find('\t');
    // A missing tab and a level that is not a number both give 0, which the range check below
    // refuses.
    int level = tab == std::string::npos ? 0 : std::atoi(line.c_str() + tab + 1);
    // The level test has to come first: without a tab, tab + 1 would wrap to 0. A second tab or a
    // Windows line ending is refused too.
    if (level < 1 || level > 5 || line.find('\t', tab + 1) != std::string::npos || line.ends_with('\r')) {
      list.problems.push_back("line " + std::to_string(number) + " is not word TAB level");
      continue;
    }
    list.levels[level - 1].push_back(line.substr(0, tab));
  }
  return list;
}

std::vector<std::string> exclusions() {
  std::vector<std::string> out;
  std::istringstream in(orv::test::readFile(fs::path(ORV_SOURCE_DIR) / "resources/Words/exclude.txt"));
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') out.push_back(line);
  return out;
}

// The parameter is the language code, which is also the stem of the word file.
class Words : public ::testing::TestWithParam<char const*> {};

}  // namespace

TEST_P(Words, EveryLineIsAWordOfLettersWithALevel) {
  WordList list = readList(fs::path(ORV_RESOURCES_DIR) / "Words" / (std::string(GetParam()) + ".txt"));
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(list.problems.empty()) << list.problems.front();
  std::set<std::string> seen;
  for (auto const& level : list.levels) {
    for (auto const& word : level) {
      // Counts letters, not bytes: "forêt" has five letters in six bytes.
      auto letters = decodeUtf8(word);
      EXPECT_GE(letters.size(), 4u) << word;
      EXPECT_LE(letters.size(), 14u) << word;
      for (char32_t c : letters) EXPECT_TRUE(isLetter(c)) << word << " holds a character that is no letter";
      // One set serves all levels, so a word placed in two levels fails as well. Spellings that
      // differ only in an accent count as different words.
      EXPECT_TRUE(seen.insert(word).second) << word << " is listed twice";
    }
  }
}

TEST_P(Words, EveryLevelHoldsHundredsOfWords) {
  WordList list = readList(fs::path(ORV_RESOURCES_DIR) / "Words" / (std::string(GetParam()) + ".txt"));
  for (int level = 1; level <= 5; ++level)
    EXPECT_GE(list.levels[level - 1].size(), 300u) << "level " << level;
}

TEST_P(Words, NoExcludedWordIsListed) {
  WordList list = readList(fs::path(ORV_RESOURCES_DIR) / "Words" / (std::string(GetParam()) + ".txt"));
  auto excluded = exclusions();
  // An empty or nearly empty exclusion list would let every word pass, so the test stops here in
  // that case.
  ASSERT_GT(excluded.size(), 50u);
  for (auto const& level : list.levels) {
    for (auto const& word : level) {
      std::string f = folded(word);
      for (auto const& x : excluded) {
        // An entry "abc*" refuses each word that begins with abc, while "abc" refuses that word
        // alone. Only the listed word is folded, so an entry has to be written without accents to
        // match.
        bool prefix = x.ends_with('*');
        std::string stem = prefix ? x.substr(0, x.size() - 1) : x;
        EXPECT_FALSE(prefix ? f.starts_with(stem) : f == stem) << word << " matches the exclusion " << x;
      }
    }
  }
}

// Runs each test above once per language. A code added here needs a word file of that name.
INSTANTIATE_TEST_SUITE_P(Languages, Words, ::testing::Values("en", "fr"));
