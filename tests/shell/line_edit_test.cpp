#include "line_edit.h"

#include <gtest/gtest.h>

#include <string>

namespace orv::shell {
namespace {

// Family (man, woman, girl joined by zero-width joiners), two flags, a
// thumb with a skin tone, a heart in emoji presentation, a Hangul syllable
// written as its three jamo, e with a combining acute.
constexpr char const* kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
constexpr char const* kGermany = "\U0001F1E9\U0001F1EA";
constexpr char const* kFrance = "\U0001F1EB\U0001F1F7";
constexpr char const* kThumb = "\U0001F44D\U0001F3FD";
constexpr char const* kHeart = "\u2764\uFE0F";
constexpr char const* kJamo = "\u1100\u1161\u11A8";
constexpr char const* kAcute = "e\u0301";

TEST(LineEdit, CountsTheColumnsATerminalDrawsForEachCharacter) {
  struct Case {
    std::string text;
    std::size_t columns;
  };
  Case const cases[] = {
      {"abc", 3},
      {"\u65E5\u672C", 4},
      {kAcute, 1},
      {kFamily, 2},
      {std::string("a") + kFamily + "b", 4},
      {kFrance, 2},
      {"\U0001F1EB", 1},  // a flag's letter alone
      {kThumb, 2},
      {kHeart, 2},
      {kJamo, 2},
  };
  for (Case const& c : cases) EXPECT_EQ(LineEdit::columns(c.text), c.columns) << c.text;
}

// Keys: Home, End, Left, Right, Backspace, Delete.
std::string press(LineEdit& edit, char key) {
  switch (key) {
    case 'H': return edit.home();
    case 'E': return edit.end();
    case 'L': return edit.left();
    case 'R': return edit.right();
    case 'B': return edit.backspace();
    case 'D': return edit.erase();
  }
  ADD_FAILURE() << "no key " << key;
  return {};
}

TEST(LineEdit, MovesAndDeletesByWholeCharacters) {
  struct Case {
    std::string typed;
    char const* keys;
    std::string line;
    std::string underCursor;
    std::string shown;  // what the keys write, when it matters
  };
  std::string const family = kFamily;
  std::string const france = kFrance;
  Case const cases[] = {
      // Backspace takes the whole family, the cursor moving by its two columns.
      {"a" + family + "b", "LB", "ab", "b", "\b\b\bb  \b\b\b"},
      {"a" + family + "b", "LLB", family + "b", family, "\b\b\b\b" + family + "b \b\b\b\b"},
      {"a" + family + "b", "HRR", "a" + family + "b", "b", "\b\b\b\ba" + family},
      // Left, Left, Backspace after two flags leaves the second whole.
      {std::string(kGermany) + france + "a", "LLB", france + "a", france, "\b\b\b\b\b" + france + "a  \b\b\b\b\b"},
      {std::string(kThumb) + "!", "HD", "!", "!", ""},
      {std::string(kHeart) + "!", "LB", "!", "!", ""},
      {std::string(kJamo) + "x", "LB", "x", "x", ""},
      {std::string("x") + kAcute, "B", "x", "", ""},
      {std::string(kAcute) + "x", "HD", "x", "x", ""},
  };
  for (Case const& c : cases) {
    LineEdit edit(false);
    edit.insert(c.typed);
    std::string shown;
    for (char const* k = c.keys; *k; ++k) shown += press(edit, *k);
    EXPECT_EQ(edit.text(), c.line) << c.typed << " " << c.keys;
    EXPECT_EQ(edit.underCursor(), c.underCursor) << c.typed << " " << c.keys;
    if (!c.shown.empty()) {
      EXPECT_EQ(shown, c.shown) << c.typed << " " << c.keys;
    }
  }
}

TEST(LineEdit, ShowsTheWholeLineAgainWithTheCursorWhereItWas) {
  LineEdit edit(false);
  edit.insert(std::string("a") + kFamily + "bc");
  edit.left();
  edit.left();
  EXPECT_EQ(edit.shownAgain(), std::string("a") + kFamily + "bc\b\b");
  LineEdit secret(true);
  secret.insert("pw");
  EXPECT_EQ(secret.shownAgain(), "");
}

}  // namespace
}  // namespace orv::shell
