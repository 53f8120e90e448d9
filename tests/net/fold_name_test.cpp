#include "net/fold_name.h"

#include <gtest/gtest.h>

namespace {

TEST(FoldName, FoldsAsciiAndLatin1CapitalsOnlyAndEmptiesMalformedText) {
  struct {
    std::string in;
    std::string out;
  } const cases[] = {
      {"", ""},
      {"ANN", "ann"},
      {"aNn", "ann"},
      {"Zoe-42_", "zoe-42_"},
      {"\xC3\x89lise", "\xC3\xA9lise"},          // É -> é
      {"\xC3\x80\xC3\x9E", "\xC3\xA0\xC3\xBE"},  // À, Þ -> à, þ
      {"\xC3\x97\xC3\x9F", "\xC3\x97\xC3\x9F"},  // × and ß stay
      {"\xCE\x91\xD0\x96", "\xCE\x91\xD0\x96"},  // Greek and Cyrillic capitals stay
      {"\xF0\x9F\x8E\xAF" "A", "\xF0\x9F\x8E\xAF" "a"},
      {std::string("A\0B", 3), std::string("a\0b", 3)},
      {"Ann\xFF", ""},               // stray byte, after valid characters
      {"\x80", ""},                  // lone continuation byte
      {"\xED\xA0\x80", ""},          // encoded surrogate
      {"\xC0\xAF", ""},              // overlong
      {"\xE0\x80\xAF", ""},          // overlong, three bytes
      {"\xF0\x80\x80\xAF", ""},      // overlong, four bytes
      {"\xF4\x90\x80\x80", ""},      // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", ""},  // five-byte lead
      {"Ab\xC3", ""},                // truncated at the end
      {"\xE2\x82", ""},
      {"\xC3(", ""},                 // wrong continuation
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(orv::net::foldName(c.in), c.out);
    // Folded after other names into one buffer, those stay as they were.
    std::string many = "kept";
    orv::net::appendFoldedName(c.in, many);
    EXPECT_EQ(many, "kept" + c.out);
  }
}

}  // namespace
