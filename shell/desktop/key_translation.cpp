/*
 * Turns a key event into a key code, and the code with its modifiers into an ORV_ACTION value, a
 * digit or a view number. A code comes from keyCodeOf, and the other lookups compare it with the
 * same digit arrays and keys constants. Nothing here keeps state, so each answer depends on the
 * arguments alone. An action or a position that finds no match is 0, while the digit and view
 * lookups return an empty optional, since 0 is a valid view.
 */
#include "key_translation.h"

#include <QtCore/qnamespace.h>

#include <array>

#include "api/orv.h"

namespace orv::desktop {

namespace {

// The index is the digit, so 0 comes first although its code is the highest of the row. These
// codes must share the numbering of the native scan codes, as keyCodeOf may return either.
constexpr std::array<int, 10> kRowDigits{19, 10, 11, 12, 13, 14, 15, 16, 17, 18};     // 0 to 9
constexpr std::array<int, 10> kKeypadDigits{90, 87, 88, 89, 83, 84, 85, 79, 80, 81};  // 0 to 9

// The position of a Qt key, for events without a native code.
int positionOf(int qtKey, bool keypad) {
  // Key_7 gives d = 7: code 79 from the keypad, 16 from the row.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
    auto const d = static_cast<std::size_t>(qtKey - Qt::Key_0);
    return keypad ? kKeypadDigits[d] : kRowDigits[d];
  }
  switch (qtKey) {
    case Qt::Key_Escape: return keys::Escape;
    case Qt::Key_Backspace: return keys::Backspace;
    case Qt::Key_Return: return keys::Return;
    case Qt::Key_Enter: return keys::KeypadEnter;
    case Qt::Key_Delete: return keys::Delete;
    case Qt::Key_Space: return keys::Space;
    case Qt::Key_Home: return keys::Home;
    case Qt::Key_End: return keys::End;
    case Qt::Key_PageUp: return keys::PageUp;
    case Qt::Key_PageDown: return keys::PageDown;
    case Qt::Key_Left: return keys::Left;
    case Qt::Key_Right: return keys::Right;
    case Qt::Key_Up: return keys::Up;
    case Qt::Key_Down: return keys::Down;
    case Qt::Key_F1: return keys::F1;
    case Qt::Key_F5: return keys::F5;
    case Qt::Key_F6: return keys::F6;
    case Qt::Key_F7: return keys::F7;
    case Qt::Key_Shift: return keys::ShiftLeft;
    case Qt::Key_Control: return keys::ControlLeft;
    default: return 0;
  }
}

struct Combo {
  bool shift, ctrl, alt;
};
constexpr Combo kPlain{false, false, false}, kShift{true, false, false}, kCtrl{false, true, false},
    kShiftCtrl{true, true, false}, kAltCtrl{false, true, true};

// The match is exact: Ctrl+Shift fits neither kShift nor kCtrl, and with super held nothing fits,
// not even kPlain.
bool is(Modifiers const& m, Combo c) { return !m.super && m.shift == c.shift && m.ctrl == c.ctrl && m.alt == c.alt; }

}  // namespace

int keyCodeOf(KeyFacts const& facts) {
  // Letters are taken from the Qt key before the scan code is looked at, so they follow the letter
  // typed and not its place on the keyboard. Key_C becomes 'a' + 2, 'c'.
  if (facts.qtKey >= Qt::Key_A && facts.qtKey <= Qt::Key_Z) return keys::letter(static_cast<char>('a' + facts.qtKey - Qt::Key_A));
  if (facts.scanCode > 0) return facts.scanCode;
  return positionOf(facts.qtKey, facts.keypad);
}

std::optional<int> digitOf(int code) {
  // Starts at 1: a zero would make actionFor compute the value just below ORV_ACTION_DIGIT_1.
  for (int d = 1; d <= 9; ++d)
    if (code == kRowDigits[static_cast<std::size_t>(d)] || code == kKeypadDigits[static_cast<std::size_t>(d)]) return d;
  return std::nullopt;
}

std::optional<int> viewShortcut(int code) {
  // Tested apart because digitOf has no answer for zero. Digits 6 to 9 open no view.
  if (code == kRowDigits[0] || code == kKeypadDigits[0]) return 0;
  if (auto const d = digitOf(code); d && *d <= 5) return *d;
  return std::nullopt;
}

int actionFor(int code, Modifiers const& m) {
  using namespace keys;
  // Keys that mean the same in every modifier state.
  switch (code) {
    case Escape: return ORV_ACTION_BACK;
    case F6: return ORV_ACTION_VOLUME_DOWN;
    case F7: return ORV_ACTION_VOLUME_UP;
    case Home: return ORV_ACTION_FIRST;
    case End: return ORV_ACTION_LAST;
    case Left: return ORV_ACTION_LEFT;
    case Right: return ORV_ACTION_RIGHT;
    case Return:
    // Here and in the three cases below, a modifier state other than the one tested falls back to
    // the plain action: Ctrl+Shift+Return still activates.
    case KeypadEnter: return is(m, kCtrl) ? ORV_ACTION_KEY_CTRL_RETURN : ORV_ACTION_ACTIVATE;
    case F5: return is(m, kShift) ? ORV_ACTION_PREVIOUS_CHANNEL : ORV_ACTION_NEXT_CHANNEL;
    case Down: return is(m, kShift) ? ORV_ACTION_STEP_DOWN : ORV_ACTION_DOWN;
    case Up: return is(m, kShift) ? ORV_ACTION_STEP_UP : ORV_ACTION_UP;
    default: break;
  }
  if (auto const d = digitOf(code)) {
    // Relies on the nine digit actions having consecutive values: digit 3 gives ORV_ACTION_DIGIT_1
    // + 2. The shifted ones need the same.
    if (is(m, kPlain)) return ORV_ACTION_DIGIT_1 - 1 + *d;
    if (is(m, kShift)) return ORV_ACTION_SHIFT_DIGIT_1 - 1 + *d;
    return 0;
  }
  struct Entry {
    int code;
    Combo combo;
    int action;
  };
  // No key and combo pair occurs twice, so the order is free. A row for a digit or for a key
  // handled in the switch would never be reached.
  static constexpr Entry table[] = {
      {letter('a'), kPlain, ORV_ACTION_KEY_A},
      {letter('s'), kPlain, ORV_ACTION_SCORE},
      {letter('s'), kShift, ORV_ACTION_KEY_SHIFT_S},
      {letter('s'), kCtrl, ORV_ACTION_SAVE},
      {letter('d'), kPlain, ORV_ACTION_KEY_D},
      {letter('f'), kPlain, ORV_ACTION_KEY_F},
      {letter('h'), kShiftCtrl, ORV_ACTION_SHORTCUTS},
      {letter('h'), kAltCtrl, ORV_ACTION_TABLE_PRIVACY},
      {letter('g'), kPlain, ORV_ACTION_KEY_G},
      {letter('g'), kShift, ORV_ACTION_KEY_SHIFT_G},
      {letter('x'), kPlain, ORV_ACTION_KEY_X},
      {letter('c'), kPlain, ORV_ACTION_KEY_C},
      {letter('v'), kPlain, ORV_ACTION_KEY_V},
      {letter('b'), kPlain, ORV_ACTION_ADD_BOT},
      {letter('b'), kShift, ORV_ACTION_REMOVE_BOT},
      {letter('b'), kShiftCtrl, ORV_ACTION_CALL_TESTER},
      {letter('q'), kPlain, ORV_ACTION_TABLE_KEY},
      {letter('w'), kPlain, ORV_ACTION_WHO_HOSTS},
      {letter('w'), kShift, ORV_ACTION_KEY_SHIFT_W},
      {letter('e'), kPlain, ORV_ACTION_KEY_E},
      {letter('e'), kCtrl, ORV_ACTION_SPECTATOR},
      {letter('r'), kPlain, ORV_ACTION_ROUND},
      {letter('r'), kShift, ORV_ACTION_KEY_SHIFT_R},
      {letter('t'), kPlain, ORV_ACTION_WHOSE_TURN},
      {letter('t'), kShift, ORV_ACTION_KEY_SHIFT_T},
      {letter('i'), kPlain, ORV_ACTION_KEY_I},
      {letter('i'), kCtrl, ORV_ACTION_INVITE},
      {letter('p'), kPlain, ORV_ACTION_KEY_P},
      {letter('p'), kCtrl, ORV_ACTION_STREAM_STOP},
      {letter('p'), kShiftCtrl, ORV_ACTION_STREAM_TITLE},
      {letter('l'), kPlain, ORV_ACTION_KEY_L},
      {letter('j'), kCtrl, ORV_ACTION_JOIN_INVITATION},
      {Space, kPlain, ORV_ACTION_SELECT},
      {Backspace, kPlain, ORV_ACTION_BACK},
      {Backspace, kCtrl, ORV_ACTION_DELETE},
      {Delete, kPlain, ORV_ACTION_DELETE},
      {F1, kPlain, ORV_ACTION_MANUAL},
      {F1, kShift, ORV_ACTION_HELP},
      {F1, kCtrl, ORV_ACTION_CHANGES},
  };
  for (Entry const& e : table)
    if (e.code == code && is(m, e.combo)) return e.action;
  return 0;
}

}  // namespace orv::desktop
