#include "printed_line.h"

#include <gtest/gtest.h>

namespace orv::shell {
namespace {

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

TEST(PrintedLine, ReplacesBrokenUtf8) {
  EXPECT_EQ(printable("a\xff" "b"), "a\xef\xbf\xbd" "b");
  EXPECT_EQ(printable("\xe2\x82"), "\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_EQ(printable("\xc0\xaf"), "\xef\xbf\xbd\xef\xbf\xbd");  // overlong '/'
}

}  // namespace
}  // namespace orv::shell
