#include "printed_line.h"

#include <gtest/gtest.h>

#include <string>

namespace orv::shell {
namespace {

using namespace std::string_literals;

TEST(PrintedLine, KeepsTextAndUnicodeAsTheyAre) {
  EXPECT_EQ(printable("Main menu"), "Main menu");
  EXPECT_EQ(printable("Caf\xc3\xa9, \xe2\x82\xac 5, \xf0\x9f\x8e\xb2"), "Caf\xc3\xa9, \xe2\x82\xac 5, \xf0\x9f\x8e\xb2");
  EXPECT_EQ(printable(""), "");
}

// A chat line from another player must not be able to command the
// terminal: no escape sequence, no line break, no C1 control survives.
TEST(PrintedLine, TurnsControlsIntoSpacesSoEachTextStaysOneHarmlessLine) {
  EXPECT_EQ(printable("one\ntwo\r\tthree"), "one two  three");
  EXPECT_EQ(printable("\x1b]52;c;aGk=\x07x\x1b[2J"), " ]52;c;aGk= x [2J");
  EXPECT_EQ(printable("a\xc2\x9b" "31mb\x7f"), "a 31mb ");
  EXPECT_EQ(printable("\xc2\xa0"), "\xc2\xa0");  // no-break space is text
}

// Names and chat lines from the server as they reach the printing: a NUL
// must not end the line, and no bidirectional control or separator may
// reorder or break what follows it.
TEST(PrintedLine, NulFormatCharactersAndSeparatorsFromTheNetworkBecomeSpaces) {
  struct {
    char const* name;
    std::string text;
    std::string printed;
  } const cases[] = {
      {"NUL in a name", "Eve\0\x1b]0;HACKED\x07: casino chat"s, "Eve  ]0;HACKED : casino chat"},
      {"right-to-left override", "Eve: \u202Eexe.txt\u202C done", "Eve:  exe.txt  done"},
      {"isolates", "a\u2066b\u2067c\u2068d\u2069e", "a b c d e"},
      {"marks and embeddings", "a\u200Fb\u200Ec\u202Ad\u202Be\u061Cf", "a b c d e f"},
      {"line and paragraph separators", "one\u2028two\u2029three", "one two three"},
      {"invisible format characters", "a\uFEFFb\u2060c\u00ADd\U000E0041e", "a b c d e"},
  };
  for (auto const& c : cases) EXPECT_EQ(printable(c.text), c.printed) << c.name;
  // The joiners only join or part letters: emoji sequences and Persian keep them.
  EXPECT_EQ(printable("\U0001F469\u200D\U0001F4BB \u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"),
            "\U0001F469\u200D\U0001F4BB \u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645");
  // Right-to-left letters are text.
  EXPECT_EQ(printable("\u05E9\u05DC\u05D5\u05DD"), "\u05E9\u05DC\u05D5\u05DD");
}

TEST(PrintedLine, ReplacesBrokenUtf8) {
  EXPECT_EQ(printable("a\xff" "b"), "a\xef\xbf\xbd" "b");
  EXPECT_EQ(printable("\xe2\x82"), "\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_EQ(printable("\xc0\xaf"), "\xef\xbf\xbd\xef\xbf\xbd");  // overlong '/'
  EXPECT_EQ(printable("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");  // a surrogate
}

}  // namespace
}  // namespace orv::shell
