// Letters and folding: the fold table row by row, what is no letter, the
// comparable form of typed text, and UTF-8 both ways.

#include <gtest/gtest.h>

#include <random>

#include "games/hangman/letters.h"

namespace orv::hangman {
namespace {

std::string bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

TEST(HangmanLetters, EveryFoldRowFoldsComposesAndKeepsItsAccent) {
  ASSERT_EQ(foldTable.size(), 27u);
  for (auto const& row : foldTable) {
    char32_t const letter = row.letter;
    char32_t const capital = letter == 0xFF ? char32_t(0x178) : char32_t(letter & ~0x20u);
    SCOPED_TRACE(encode(letter));
    EXPECT_EQ(foldLetter(letter), row.base);
    EXPECT_EQ(foldLetter(capital), row.base);
    EXPECT_EQ(accentOf(letter), row.accent);
    EXPECT_EQ(accentOf(capital), row.accent);
    // The base and its mark, in lower and upper case, compose to the letter.
    std::u32string const decomposed{row.base, row.accent};
    EXPECT_EQ(normalise(encode(decomposed)), std::u32string(1, letter));
    EXPECT_EQ(normalise(encode(std::u32string{row.base - 0x20, row.accent})), std::u32string(1, letter));
    EXPECT_EQ(normalise(encode(capital)), std::u32string(1, letter));
  }
}

TEST(HangmanLetters, WhatIsAndIsNoLetter) {
  struct Case {
    char32_t c;
    char32_t base;
    char32_t accent;
  };
  Case const cases[] = {
      {U'E', U'e', 0},       {U'e', U'e', 0},        {0xC9 /*É*/, U'e', 0x301}, {0xE9 /*é*/, U'e', 0x301},
      {0xC8 /*È*/, U'e', 0x300}, {0x178 /*Ÿ*/, U'y', 0x308}, {0xFF /*ÿ*/, U'y', 0x308},
      {0xDF /*ß*/, 0, 0},    {0xE6 /*æ*/, 0, 0},     {0xC6 /*Æ*/, 0, 0},       {0xF8 /*ø*/, 0, 0},
      {0xD7 /*×*/, 0, 0},    {0xF7 /*÷*/, 0, 0},     {0xFE /*þ*/, 0, 0},       {0xF0 /*ð*/, 0, 0},
      {0x152 /*Œ*/, 0, 0},   {0x153 /*œ*/, 0, 0},    {U'1', 0, 0},             {U'-', 0, 0},
      {U' ', 0, 0},          {0, 0, 0},              {0x20AC, 0, 0},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(foldLetter(c.c), c.base) << std::hex << unsigned(c.c);
    EXPECT_EQ(accentOf(c.c), c.accent) << std::hex << unsigned(c.c);
  }
}

TEST(HangmanLetters, NormaliseCases) {
  struct Case {
    std::u32string in;
    std::u32string out;
  };
  Case const cases[] = {
      {U"  \u00C9l\u00E8ve\t", U"\u00E9l\u00E8ve"},  // Élève with outer blanks
      {U"E\u0301", U"\u00E9"},                         // capital base with a mark
      {U"e\u0301\u0301", U"\u00E9"},                   // a second mark is dropped
      {U"\u0301e", U"\u0301e"},                        // a leading mark stays
      {U"k\u0301", U"k"},                              // k takes no accent
      {U"n\u0300", U"n"},                              // n takes only the tilde
      {U"\u0152uvre", U"\u0153uvre"},                 // Œ lower-cases to œ
      {U"\u00A0\r\nA b\u000B", U"a b\u000B"},          // only the listed blanks trim
      {U"ABC-D'E 12", U"abc-d'e 12"},
      {U"", U""},
      {U" \t ", U""},
  };
  for (auto const& c : cases) EXPECT_EQ(normalise(encode(c.in)), c.out) << encode(c.in);
}

TEST(HangmanLetters, NormaliseIsIdempotentAndFoldKeepsTheLength) {
  std::mt19937 rng(7);
  std::u32string const alphabet = U"aAeE\u00E9\u00C9\u0301\u0308\u0327c \t-'\u0152\u0178\u00FF\u00DFz";
  for (int round = 0; round < 500; ++round) {
    std::u32string s;
    for (int i = std::uniform_int_distribution<int>(0, 12)(rng); i > 0; --i)
      s.push_back(alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)]);
    std::u32string const once = normalise(encode(s));
    EXPECT_EQ(normalise(encode(once)), once) << encode(s);
    EXPECT_EQ(fold(once).size(), once.size());
    EXPECT_EQ(fold(s).size(), s.size());
  }
}

TEST(HangmanLetters, FoldComparesBaseLettersAndNonLetterPositions) {
  EXPECT_EQ(fold(U"a-b"), fold(U"a b"));
  EXPECT_EQ(fold(U"a-b"), fold(U"a'b"));
  EXPECT_EQ(fold(U"a-b"), (std::u32string{U'a', 0, U'b'}));
  EXPECT_NE(fold(U"a-b"), fold(U"ab"));
  EXPECT_EQ(fold(U"\u00C9l\u00E8ve"), U"eleve");
}

TEST(HangmanLetters, DecodeAndEncodeBytes) {
  EXPECT_EQ(decode(bytes({0xC3, 0xA9, 0x41})), U"\u00E9A");
  EXPECT_EQ(decode(bytes({0xC3})), U"");
  EXPECT_EQ(decode(bytes({0x41, 0x80, 0x42})), U"AB");
  EXPECT_EQ(decode(bytes({0x41, 0xE2, 0x82})), U"A");
  EXPECT_EQ(decode(bytes({0x41, 0xF8, 0xFF, 0x42})), U"AB");
  EXPECT_EQ(encode(char32_t(0xE9)), bytes({0xC3, 0xA9}));
  EXPECT_EQ(encode(char32_t(0x20AC)), bytes({0xE2, 0x82, 0xAC}));
  EXPECT_EQ(encode(char32_t(0x1F600)), bytes({0xF0, 0x9F, 0x98, 0x80}));
  EXPECT_EQ(encode(char32_t(0)), std::string(1, '\0'));
}

TEST(HangmanLetters, DecodeUndoesEncode) {
  std::mt19937 rng(11);
  std::u32string s{0, 0x7F, 0x80, 0x7FF, 0x800, 0xD800, 0xFFFF, 0x10000, 0x10FFFF};
  for (int i = 0; i < 2000; ++i) s.push_back(std::uniform_int_distribution<char32_t>(0, 0x10FFFF)(rng));
  EXPECT_EQ(decode(encode(s)), s);
}

}  // namespace
}  // namespace orv::hangman
