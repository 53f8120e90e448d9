#include "key_translation.h"

#include <QtCore/qnamespace.h>

#include <array>

namespace orv::desktop {


namespace {

constexpr std::array<int, 10> kRowDigits{19, 10, 11, 12, 13, 14, 15, 16, 17, 18};     // 0 to 9
constexpr std::array<int, 10> kKeypadDigits{90, 87, 88, 89, 83, 84, 85, 79, 80, 81};  // 0 to 9

// The position of a Qt key, for events without a native code.
int positionOf(int qtKey, bool keypad) {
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

bool is(Modifiers const& m, Combo c) { return !m.super && m.shift == c.shift && m.ctrl == c.ctrl && m.alt == c.alt; }

}  // namespace

int keyCodeOf(KeyFacts const& facts) {
  if (facts.qtKey >= Qt::Key_A && facts.qtKey <= Qt::Key_Z) return keys::letter(static_cast<char>('a' + facts.qtKey - Qt::Key_A));
  if (facts.scanCode > 0) return facts.scanCode;
  return positionOf(facts.qtKey, facts.keypad);
}

std::optional<int> digitOf(int code) {
  for (int d = 1; d <= 9; ++d)
    if (code == kRowDigits[static_cast<std::size_t>(d)] || code == kKeypadDigits[static_cast<std::size_t>(d)]) return d;
  return std::nullopt;
}

std::optional<int> viewShortcut(int code) {
  if (code == kRowDigits[0] || code == kKeypadDigits[0]) return 0;
  if (auto const d = digitOf(code); d && *d <= 5) return *d;
  return std::nullopt;
}

int actionFor(int code, Modifiers const& m) {
  using namespace keys;
  // Keys that mean the same in every modifier state.
  switch (code) {
    case Escape: return 9;
    case F6: return 16;
    case F7: return 17;
    case Home: return 5;
    case End: return 6;
    case Left: return 3;
    case Right: return 4;
    case Return:
    case KeypadEnter: return is(m, kCtrl) ? 78 : 7;
    case F5: return is(m, kShift) ? 45 : 15;
    case Down: return is(m, kShift) ? 37 : 2;
    case Up: return is(m, kShift) ? 36 : 1;
    default: break;
  }
  if (auto const d = digitOf(code)) {
    if (is(m, kPlain)) return 45 + *d;
    if (is(m, kShift)) return 54 + *d;
    return 0;
  }
  struct Entry {
    int code;
    Combo combo;
    int action;
  };
  static constexpr Entry table[] = {
      {letter('a'), kPlain, 40},      {letter('s'), kPlain, 21},      {letter('s'), kShift, 73},
      {letter('s'), kCtrl, 22},       {letter('d'), kPlain, 38},      {letter('f'), kPlain, 66},
      {letter('h'), kShiftCtrl, 11},  {letter('h'), kAltCtrl, 27},    {letter('g'), kPlain, 64},
      {letter('g'), kShift, 65},      {letter('x'), kPlain, 77},      {letter('c'), kPlain, 67},
      {letter('v'), kPlain, 43},      {letter('b'), kPlain, 18},      {letter('b'), kShift, 19},
      {letter('b'), kShiftCtrl, 24},  {letter('q'), kPlain, 32},      {letter('w'), kPlain, 29},
      {letter('w'), kShift, 74},      {letter('e'), kPlain, 71},      {letter('e'), kCtrl, 28},
      {letter('r'), kPlain, 33},      {letter('r'), kShift, 72},      {letter('t'), kPlain, 20},
      {letter('t'), kShift, 44},      {letter('i'), kPlain, 75},      {letter('i'), kCtrl, 25},
      {letter('p'), kPlain, 39},      {letter('p'), kCtrl, 30},       {letter('p'), kShiftCtrl, 31},
      {letter('l'), kPlain, 76},      {letter('j'), kCtrl, 26},       {Space, kPlain, 8},
      {Backspace, kPlain, 9},         {Backspace, kCtrl, 23},         {Delete, kPlain, 23},
      {F1, kPlain, 34},               {F1, kShift, 10},               {F1, kCtrl, 35},
  };
  for (Entry const& e : table)
    if (e.code == code && is(m, e.combo)) return e.action;
  return 0;
}

}  // namespace orv::desktop
