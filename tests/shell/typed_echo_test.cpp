// What an edit of a typed line is heard as, in both hosts.

#include "typed_echo.h"

#include <gtest/gtest.h>

namespace orv::host {
namespace {

TEST(TypedEcho, SaysWhatCameOrWentAsWholeCharacters) {
  struct Case {
    char const* before;
    char const* after;
    char const* heard;
  };
  Case const cases[] = {
      {"", "a", "a"},
      {"aa", "aaa", "a"},                          // among letters like it
      {"ab", "aab", "a"},
      {"abc", "ac", "b"},                          // Backspace or Delete
      {"a\xc3\xa9", "a", "\xc3\xa9"},             // two bytes, whole
      {"\xc3\xa9", "\xc3\xa8", "\xc3\xa8"},       // same first byte
      {"x\xe2\x82\xac\xe2\x82\xac", "x\xe2\x82\xac", "\xe2\x82\xac"},
      {"one two", "one ", "two"},                  // a word erased
      {"ab", "a b", "space"},                      // a lone space by its name
      {"ab", "a  b", "  "},
      {"", "pasted text", "pasted text"},
      {"same", "same", ""},
      {"ae", "ae\xcc\x81", "e\xcc\x81"},         // a mark, with its letter
      {"ae\xcc\x81", "ae", "e\xcc\x81"},
  };
  for (Case const& c : cases) EXPECT_EQ(typedEcho(c.before, c.after, "space"), c.heard) << c.before << " -> " << c.after;
}

}  // namespace
}  // namespace orv::host
