/*
 * Checks how terminal key events become the core's actions. actionFor maps one event by itself,
 * while endsProgram and stopsProgram pick out the control keys that end or stop the program.
 * KeyActions turns events into presses, repeats and releases of actions and remembers which
 * actions are held. Its answers depend on setKeyboardFlags, since without release reports from the
 * terminal it has to supply the release itself. Most events are built by hand; the Ctrl+Z test
 * feeds raw bytes through a KeyReader.
 */
#include "key_actions.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "api/orv.h"
#include "key_reader.h"

namespace orv::shell {
namespace {

using namespace mod;

// An event as a key report gives it, with the last field false. The third field, the key's place
// on a US keyboard, stays 0 here.
KeyEvent press(Key k, char32_t code = 0, unsigned mods = 0) { return KeyEvent{k, code, 0, mods, KeyKind::Press, false}; }
// The last field marks an event that came as text. KeyActions gives such a key its release at
// once, even when the terminal reports releases.
KeyEvent typed(char32_t c, unsigned mods = 0) { return KeyEvent{Key::Char, c, 0, mods, KeyKind::Press, true}; }

struct Case {
  char const* name;
  KeyEvent key;
  // 0 means the key has no action.
  int action;
};

// The desktop's key table, with Alt for Command and Ctrl for Option.
TEST(KeyActions, MapsKeysAsTheDesktopKeyTableDoes) {
  // On the up and down arrows Shift makes a step, while Alt+Down stays Down. Ctrl stands in for
  // Alt on S, E, P and J, but Ctrl+Alt+H has an action of its own. A typed "!" counts as Shift+1
  // although its event carries no Shift. A US place goes before the character: '&' with place '1'
  // is the digit 1.
  Case const cases[] = {
      {"up", press(Key::Up), ORV_ACTION_UP},
      {"down", press(Key::Down), ORV_ACTION_DOWN},
      {"shift+up", press(Key::Up, 0, Shift), ORV_ACTION_STEP_UP},
      {"shift+down", press(Key::Down, 0, Shift), ORV_ACTION_STEP_DOWN},
      {"alt+down is still down", press(Key::Down, 0, Alt), ORV_ACTION_DOWN},
      {"ctrl+left is still left", press(Key::Left, 0, Ctrl), ORV_ACTION_LEFT},
      {"right", press(Key::Right), ORV_ACTION_RIGHT},
      {"home", press(Key::Home), ORV_ACTION_FIRST},
      {"end", press(Key::End), ORV_ACTION_LAST},
      {"enter", press(Key::Enter), ORV_ACTION_ACTIVATE},
      {"shift+enter", press(Key::Enter, 0, Shift), ORV_ACTION_ACTIVATE},
      {"alt+enter", press(Key::Enter, 0, Alt), ORV_ACTION_KEY_CTRL_RETURN},
      {"space", typed(' '), ORV_ACTION_SELECT},
      {"escape", press(Key::Escape), ORV_ACTION_BACK},
      {"alt+escape", press(Key::Escape, 0, Alt), ORV_ACTION_BACK},
      {"backspace", press(Key::Backspace), ORV_ACTION_BACK},
      {"alt+backspace", press(Key::Backspace, 0, Alt), ORV_ACTION_DELETE},
      {"forward delete", press(Key::Delete), ORV_ACTION_DELETE},
      {"shift+delete has none", press(Key::Delete, 0, Shift), 0},
      {"f1", press(Key::Function, 1), ORV_ACTION_MANUAL},
      {"shift+f1", press(Key::Function, 1, Shift), ORV_ACTION_HELP},
      {"alt+f1", press(Key::Function, 1, Alt), ORV_ACTION_CHANGES},
      {"ctrl+f1 is alt+f1", press(Key::Function, 1, Ctrl), ORV_ACTION_CHANGES},
      {"f5", press(Key::Function, 5), ORV_ACTION_NEXT_CHANNEL},
      {"shift+f5", press(Key::Function, 5, Shift), ORV_ACTION_PREVIOUS_CHANNEL},
      {"alt+f5", press(Key::Function, 5, Alt), ORV_ACTION_NEXT_CHANNEL},
      {"f6", press(Key::Function, 6, Shift), ORV_ACTION_VOLUME_DOWN},
      {"f7", press(Key::Function, 7), ORV_ACTION_VOLUME_UP},
      {"f2 has none", press(Key::Function, 2), 0},
      {"a", typed('a'), ORV_ACTION_KEY_A},
      {"s", typed('s'), ORV_ACTION_SCORE},
      {"shift+s", typed('s', Shift), ORV_ACTION_KEY_SHIFT_S},
      {"alt+s", typed('s', Alt), ORV_ACTION_SAVE},
      {"alt+shift+h", typed('h', Alt | Shift), ORV_ACTION_SHORTCUTS},
      {"ctrl+alt+h", press(Key::Char, 'h', Ctrl | Alt), ORV_ACTION_TABLE_PRIVACY},
      {"h alone has none", typed('h'), 0},
      {"alt+shift+b", typed('b', Alt | Shift), ORV_ACTION_CALL_TESTER},
      {"alt+e", typed('e', Alt), ORV_ACTION_SPECTATOR},
      {"alt+i", typed('i', Alt), ORV_ACTION_INVITE},
      {"alt+j", typed('j', Alt), ORV_ACTION_JOIN_INVITATION},
      {"ctrl+j, a line feed, is alt+j", typed('j', Ctrl), ORV_ACTION_JOIN_INVITATION},
      {"ctrl+s is alt+s", typed('s', Ctrl), ORV_ACTION_SAVE},
      {"ctrl+e is alt+e", typed('e', Ctrl), ORV_ACTION_SPECTATOR},
      {"ctrl+p is alt+p", typed('p', Ctrl), ORV_ACTION_STREAM_STOP},
      {"ctrl+shift+b is alt+shift+b", press(Key::Char, 'b', Ctrl | Shift), ORV_ACTION_CALL_TESTER},
      {"ctrl+enter is alt+enter", press(Key::Enter, 0, Ctrl), ORV_ACTION_KEY_CTRL_RETURN},
      {"ctrl+k has none", typed('k', Ctrl), 0},
      {"ctrl+1 has none", press(Key::Char, '1', Ctrl), 0},
      {"alt+p", typed('p', Alt), ORV_ACTION_STREAM_STOP},
      {"alt+shift+p", typed('p', Alt | Shift), ORV_ACTION_STREAM_TITLE},
      {"shift+w", typed('w', Shift), ORV_ACTION_KEY_SHIFT_W},
      {"x", typed('x'), ORV_ACTION_KEY_X},
      {"k has none", typed('k'), 0},
      {"super+a has none", press(Key::Char, 'a', Super), 0},
      {"1", typed('1'), ORV_ACTION_DIGIT_1},
      {"9", typed('9'), ORV_ACTION_DIGIT_9},
      {"shift+3", press(Key::Char, '3', Shift), ORV_ACTION_SHIFT_DIGIT_3},
      {"! is shift+1 as typed", typed('!'), ORV_ACTION_SHIFT_DIGIT_1},
      {"( is shift+9 as typed", typed('('), ORV_ACTION_SHIFT_DIGIT_9},
      {"0 has none", typed('0'), 0},
      {"alt+1 has none", typed('1', Alt), 0},
      {"ctrl+space silences", typed(' ', Ctrl), ORV_ACTION_SILENCE},
      {"tab has none", press(Key::Tab), 0},
      {"a cyrillic letter by its US place", KeyEvent{Key::Char, U'\u0444', 'a', 0, KeyKind::Press, false},
       ORV_ACTION_KEY_A},
      {"a digit key by its US place", KeyEvent{Key::Char, '&', '1', 0, KeyKind::Press, false}, ORV_ACTION_DIGIT_1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(actionFor(c.key), c.action);
  }
}

// Ctrl with the letter ends the program whether it came as text or as a key report. Ctrl+Shift+C
// does not, and neither does a release, so letting go of the key is not taken for a second
// request.
TEST(KeyActions, CtrlCAndCtrlDEndTheProgram) {
  EXPECT_TRUE(endsProgram(typed('c', Ctrl)));
  EXPECT_TRUE(endsProgram(press(Key::Char, 'd', Ctrl)));
  EXPECT_FALSE(endsProgram(typed('c')));
  EXPECT_FALSE(endsProgram(typed('c', Ctrl | Shift)));
  EXPECT_FALSE(endsProgram(KeyEvent{Key::Char, 'c', 0, Ctrl, KeyKind::Release, false}));
}

// Ctrl+Z as terminals send it: the control byte, the kitty protocol's
// press and release, and the key in the Z position of a Russian layout.
TEST(KeyActions, CtrlZAsEveryTerminalSendsItIsTheStopKey) {
  // In the key reports 122 is "z" and 5 is 1 plus 4 for Ctrl; ":3" marks a release, and 1103 is
  // the Cyrillic letter whose US place is 122. The release counts as the stop key too, unlike in
  // endsProgram, so telling press from release is left to the caller.
  for (std::string_view const bytes : {"\x1a", "\x1b[122;5u", "\x1b[122;5:3u", "\x1b[1103::122;5u"}) {
    KeyReader reader;
    std::vector<TermEvent> const read = reader.feed(bytes);
    ASSERT_EQ(read.size(), 1u) << bytes.substr(1);
    EXPECT_TRUE(stopsProgram(read[0].key)) << bytes.substr(1);
  }
  EXPECT_FALSE(stopsProgram(typed('z')));
  EXPECT_FALSE(stopsProgram(typed('z', Ctrl | Alt)));
}

// Gives a braced list its vector type, and the call's parentheses keep the commas from splitting
// the macro's arguments.
std::vector<ActionEvent> events(std::initializer_list<ActionEvent> list) { return list; }

// No flags are set, so each press brings its release in the same answer and nothing is left for
// releaseHeld. In an ActionEvent the second field tells down from up and the third marks a repeat.
TEST(KeyActions, WithoutReleaseReportsEachKeyIsAPressAndARelease) {
  KeyActions keys;
  EXPECT_EQ(keys.onKey(press(Key::Down)), events({{ORV_ACTION_DOWN, true, false}, {ORV_ACTION_DOWN, false, false}}));
  EXPECT_TRUE(keys.onKey(typed('k')).empty());
  EXPECT_TRUE(keys.releaseHeld().empty());
}

TEST(KeyActions, PassesOnRealPressRepeatAndReleaseOnceTheTerminalReportsThem) {
  KeyActions keys;
  // 15 includes the 2 that turns on real releases; the next test sets 2 alone.
  keys.setKeyboardFlags(15);
  EXPECT_EQ(keys.onKey(press(Key::Down)), events({{ORV_ACTION_DOWN, true, false}}));
  EXPECT_EQ(keys.onKey(KeyEvent{Key::Down, 0, 0, 0, KeyKind::Repeat, false}), events({{ORV_ACTION_DOWN, true, true}}));
  EXPECT_EQ(keys.onKey(KeyEvent{Key::Down, 0, 0, 0, KeyKind::Release, false}),
            events({{ORV_ACTION_DOWN, false, false}}));
  // Text keys still come without a release, whatever the flags say.
  EXPECT_EQ(keys.onKey(typed('a')), events({{ORV_ACTION_KEY_A, true, false}, {ORV_ACTION_KEY_A, false, false}}));
  // A key let go after its modifier is released as the key alone.
  keys.onKey(press(Key::Char, 's', Shift));
  // The release is mapped by its own modifiers: S without Shift comes up as ORV_ACTION_SCORE, not
  // as the ORV_ACTION_KEY_SHIFT_S of Shift+S.
  EXPECT_EQ(keys.onKey(KeyEvent{Key::Char, 's', 0, 0, KeyKind::Release, false}),
            events({{ORV_ACTION_SCORE, false, false}}));
}

TEST(KeyActions, ReleasesHeldActionsWhenAsked) {
  KeyActions keys;
  keys.setKeyboardFlags(2);
  keys.onKey(press(Key::Up));
  // Built with press, not typed: a text key would be released at once and never be held.
  keys.onKey(press(Key::Char, 'a'));
  keys.onKey(KeyEvent{Key::Up, 0, 0, 0, KeyKind::Release, false});
  // Up has had its own release, so only the A is left, and asking once clears it.
  EXPECT_EQ(keys.releaseHeld(), events({{ORV_ACTION_KEY_A, false, false}}));
  EXPECT_TRUE(keys.releaseHeld().empty());
}

TEST(KeyActions, ModifierKeysAloneAreKeysOfTheirOwn) {
  KeyActions keys;
  keys.setKeyboardFlags(15);
  EXPECT_EQ(keys.onKey(press(Key::LeftShift, 0, Shift)), events({{ORV_ACTION_LEFT_SHIFT, true, false}}));
  // A held Shift repeats without effect, unlike the Down arrow.
  EXPECT_TRUE(keys.onKey(KeyEvent{Key::LeftShift, 0, 0, Shift, KeyKind::Repeat, false}).empty());
  EXPECT_EQ(keys.onKey(KeyEvent{Key::LeftShift, 0, 0, 0, KeyKind::Release, false}),
            events({{ORV_ACTION_LEFT_SHIFT, false, false}}));
  EXPECT_EQ(keys.onKey(press(Key::RightShift)), events({{ORV_ACTION_RIGHT_SHIFT, true, false}}));
  // Control alone silences at once; with Shift held it does nothing.
  EXPECT_EQ(keys.onKey(press(Key::RightControl, 0, Ctrl)),
            events({{ORV_ACTION_SILENCE, true, false}, {ORV_ACTION_SILENCE, false, false}}));
  EXPECT_TRUE(keys.onKey(press(Key::LeftControl, 0, Ctrl | Shift)).empty());
  // Silence was released together with its press, so a Control coming up adds nothing.
  EXPECT_TRUE(keys.onKey(KeyEvent{Key::LeftControl, 0, 0, 0, KeyKind::Release, false}).empty());
  EXPECT_TRUE(keys.onKey(press(Key::OtherModifier, 0, Alt)).empty());

  KeyActions legacy;  // modifier events without release reports
  EXPECT_EQ(legacy.onKey(press(Key::LeftShift, 0, Shift)),
            events({{ORV_ACTION_LEFT_SHIFT, true, false}, {ORV_ACTION_LEFT_SHIFT, false, false}}));
}

}  // namespace
}  // namespace orv::shell
