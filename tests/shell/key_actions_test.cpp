#include "key_actions.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv::shell {
namespace {

using namespace mod;

KeyEvent press(Key k, char32_t code = 0, unsigned mods = 0) { return KeyEvent{k, code, 0, mods, KeyKind::Press, false}; }
KeyEvent typed(char32_t c, unsigned mods = 0) { return KeyEvent{Key::Char, c, 0, mods, KeyKind::Press, true}; }

struct Case {
  char const* name;
  KeyEvent key;
  int action;
};

// The desktop's key table, with Alt for Command and Ctrl for Option.
TEST(KeyActions, MapsKeysAsTheDesktopKeyTableDoes) {
  Case const cases[] = {
      {"up", press(Key::Up), 1},
      {"down", press(Key::Down), 2},
      {"shift+up", press(Key::Up, 0, Shift), 36},
      {"shift+down", press(Key::Down, 0, Shift), 37},
      {"alt+down is still down", press(Key::Down, 0, Alt), 2},
      {"ctrl+left is still left", press(Key::Left, 0, Ctrl), 3},
      {"right", press(Key::Right), 4},
      {"home", press(Key::Home), 5},
      {"end", press(Key::End), 6},
      {"enter", press(Key::Enter), 7},
      {"shift+enter", press(Key::Enter, 0, Shift), 7},
      {"alt+enter", press(Key::Enter, 0, Alt), 78},
      {"space", typed(' '), 8},
      {"escape", press(Key::Escape), 9},
      {"alt+escape", press(Key::Escape, 0, Alt), 9},
      {"backspace", press(Key::Backspace), 9},
      {"alt+backspace", press(Key::Backspace, 0, Alt), 23},
      {"forward delete", press(Key::Delete), 23},
      {"shift+delete has none", press(Key::Delete, 0, Shift), 0},
      {"f1", press(Key::Function, 1), 34},
      {"shift+f1", press(Key::Function, 1, Shift), 10},
      {"alt+f1", press(Key::Function, 1, Alt), 35},
      {"ctrl+f1 is alt+f1", press(Key::Function, 1, Ctrl), 35},
      {"f5", press(Key::Function, 5), 15},
      {"shift+f5", press(Key::Function, 5, Shift), 45},
      {"alt+f5", press(Key::Function, 5, Alt), 15},
      {"f6", press(Key::Function, 6, Shift), 16},
      {"f7", press(Key::Function, 7), 17},
      {"f2 has none", press(Key::Function, 2), 0},
      {"a", typed('a'), 40},
      {"s", typed('s'), 21},
      {"shift+s", typed('s', Shift), 73},
      {"alt+s", typed('s', Alt), 22},
      {"alt+shift+h", typed('h', Alt | Shift), 11},
      {"ctrl+alt+h", press(Key::Char, 'h', Ctrl | Alt), 27},
      {"h alone has none", typed('h'), 0},
      {"alt+shift+b", typed('b', Alt | Shift), 24},
      {"alt+e", typed('e', Alt), 28},
      {"alt+i", typed('i', Alt), 25},
      {"alt+j", typed('j', Alt), 26},
      {"ctrl+j, a line feed, is alt+j", typed('j', Ctrl), 26},
      {"ctrl+s is alt+s", typed('s', Ctrl), 22},
      {"ctrl+e is alt+e", typed('e', Ctrl), 28},
      {"ctrl+p is alt+p", typed('p', Ctrl), 30},
      {"ctrl+shift+b is alt+shift+b", press(Key::Char, 'b', Ctrl | Shift), 24},
      {"ctrl+enter is alt+enter", press(Key::Enter, 0, Ctrl), 78},
      {"ctrl+k has none", typed('k', Ctrl), 0},
      {"ctrl+1 has none", press(Key::Char, '1', Ctrl), 0},
      {"alt+p", typed('p', Alt), 30},
      {"alt+shift+p", typed('p', Alt | Shift), 31},
      {"shift+w", typed('w', Shift), 74},
      {"x", typed('x'), 77},
      {"k has none", typed('k'), 0},
      {"super+a has none", press(Key::Char, 'a', Super), 0},
      {"1", typed('1'), 46},
      {"9", typed('9'), 54},
      {"shift+3", press(Key::Char, '3', Shift), 57},
      {"! is shift+1 as typed", typed('!'), 55},
      {"( is shift+9 as typed", typed('('), 63},
      {"0 has none", typed('0'), 0},
      {"alt+1 has none", typed('1', Alt), 0},
      {"ctrl+space silences", typed(' ', Ctrl), 12},
      {"tab has none", press(Key::Tab), 0},
      {"a cyrillic letter by its US place", KeyEvent{Key::Char, U'\u0444', 'a', 0, KeyKind::Press, false}, 40},
      {"a digit key by its US place", KeyEvent{Key::Char, '&', '1', 0, KeyKind::Press, false}, 46},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(actionFor(c.key), c.action);
  }
}

TEST(KeyActions, CtrlCAndCtrlDEndTheProgram) {
  EXPECT_TRUE(endsProgram(typed('c', Ctrl)));
  EXPECT_TRUE(endsProgram(press(Key::Char, 'd', Ctrl)));
  EXPECT_FALSE(endsProgram(typed('c')));
  EXPECT_FALSE(endsProgram(typed('c', Ctrl | Shift)));
  EXPECT_FALSE(endsProgram(KeyEvent{Key::Char, 'c', 0, Ctrl, KeyKind::Release, false}));
}

std::vector<ActionEvent> events(std::initializer_list<ActionEvent> list) { return list; }

TEST(KeyActions, WithoutReleaseReportsEachKeyIsAPressAndARelease) {
  KeyActions keys;
  EXPECT_EQ(keys.onKey(press(Key::Down)), events({{2, true, false}, {2, false, false}}));
  EXPECT_TRUE(keys.onKey(typed('k')).empty());
  EXPECT_TRUE(keys.releaseHeld().empty());
}

TEST(KeyActions, PassesOnRealPressRepeatAndReleaseOnceTheTerminalReportsThem) {
  KeyActions keys;
  keys.setKeyboardFlags(15);
  EXPECT_EQ(keys.onKey(press(Key::Down)), events({{2, true, false}}));
  EXPECT_EQ(keys.onKey(KeyEvent{Key::Down, 0, 0, 0, KeyKind::Repeat, false}), events({{2, true, true}}));
  EXPECT_EQ(keys.onKey(KeyEvent{Key::Down, 0, 0, 0, KeyKind::Release, false}), events({{2, false, false}}));
  // Text keys still come without a release, whatever the flags say.
  EXPECT_EQ(keys.onKey(typed('a')), events({{40, true, false}, {40, false, false}}));
  // A key let go after its modifier is released as the key alone.
  keys.onKey(press(Key::Char, 's', Shift));
  EXPECT_EQ(keys.onKey(KeyEvent{Key::Char, 's', 0, 0, KeyKind::Release, false}), events({{21, false, false}}));
}

TEST(KeyActions, ReleasesHeldActionsWhenAsked) {
  KeyActions keys;
  keys.setKeyboardFlags(2);
  keys.onKey(press(Key::Up));
  keys.onKey(press(Key::Char, 'a'));
  keys.onKey(KeyEvent{Key::Up, 0, 0, 0, KeyKind::Release, false});
  EXPECT_EQ(keys.releaseHeld(), events({{40, false, false}}));
  EXPECT_TRUE(keys.releaseHeld().empty());
}

TEST(KeyActions, ModifierKeysAloneAreKeysOfTheirOwn) {
  KeyActions keys;
  keys.setKeyboardFlags(15);
  EXPECT_EQ(keys.onKey(press(Key::LeftShift, 0, Shift)), events({{13, true, false}}));
  EXPECT_TRUE(keys.onKey(KeyEvent{Key::LeftShift, 0, 0, Shift, KeyKind::Repeat, false}).empty());
  EXPECT_EQ(keys.onKey(KeyEvent{Key::LeftShift, 0, 0, 0, KeyKind::Release, false}), events({{13, false, false}}));
  EXPECT_EQ(keys.onKey(press(Key::RightShift)), events({{14, true, false}}));
  // Control alone silences at once; with Shift held it does nothing.
  EXPECT_EQ(keys.onKey(press(Key::RightControl, 0, Ctrl)), events({{12, true, false}, {12, false, false}}));
  EXPECT_TRUE(keys.onKey(press(Key::LeftControl, 0, Ctrl | Shift)).empty());
  EXPECT_TRUE(keys.onKey(KeyEvent{Key::LeftControl, 0, 0, 0, KeyKind::Release, false}).empty());
  EXPECT_TRUE(keys.onKey(press(Key::OtherModifier, 0, Alt)).empty());

  KeyActions legacy;  // modifier events without release reports
  EXPECT_EQ(legacy.onKey(press(Key::LeftShift, 0, Shift)), events({{13, true, false}, {13, false, false}}));
}

}  // namespace
}  // namespace orv::shell
