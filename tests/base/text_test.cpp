/*
 * Checks the small text helpers and the index test against exact results. Text is handled as UTF-8
 * bytes: trimmed and lowerAscii touch ASCII characters alone, while sentenceStart can also raise a
 * first letter of two bytes.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include "base/valid_index.h"

TEST(Text, TrimsTheFourSpaceCharactersOnly) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  for (Case const& c : std::initializer_list<Case>{
           {" \t a b \r\n", "a b"},
           {"", ""},
           {" \r\n\t", ""},
           {"\va\f", "\va\f"},  // other controls are text
           {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // so is a no-break space
       }) {
    EXPECT_EQ(orv::trimmed(c.in), c.out) << c.in;
  }
}

TEST(Text, LowersAsciiLettersAndNothingElse) {
  EXPECT_EQ(orv::lowerAscii("Audio/MPEG; Charset=UTF-8 [Z@]"), "audio/mpeg; charset=utf-8 [z@]");
  EXPECT_EQ(orv::lowerAscii("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89") << "UTF-8 passes untouched";
}

// The index is signed, so -1 must be refused and not turn into a huge unsigned number; a count of
// 0 has no valid index.
TEST(Text, ValidIndex) {
  EXPECT_TRUE(orv::validIndex(0, 1));
  EXPECT_TRUE(orv::validIndex(2, 3));
  EXPECT_FALSE(orv::validIndex(3, 3));
  EXPECT_FALSE(orv::validIndex(-1, 3));
  EXPECT_FALSE(orv::validIndex(0, 0));
}

TEST(Text, SentenceStartRaisesTheFirstLetterOnly) {
  struct Case {
    char const* in;
    char const* out;
  };
  // A lone 0xC3 announces a second byte that never comes; it is returned unchanged, without
  // reading past the end.
  Case const cases[] = {
      {"you, 900 chips", "You, 900 chips"},
      {"a pair of aces", "A pair of aces"},
      {"\xC3\xA9galit\xC3\xA9", "\xC3\x89galit\xC3\xA9"},  // é
      {"\xC3\xB7 sign", "\xC3\xB7 sign"},                      // ÷ has no capital
      {"Already", "Already"},
      {"9 chips", "9 chips"},
      {"", ""},
      {"\xC3", "\xC3"},
  };
  for (auto const& c : cases) EXPECT_EQ(orv::sentenceStart(c.in), c.out) << c.in;
}
