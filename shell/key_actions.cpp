#include "key_actions.h"

#include <algorithm>
#include <string_view>

namespace orv::shell {

namespace {

// The desktop's modifier states: Alt is Command, Ctrl is Option; any other
// modifier (Super, Hyper, Meta) makes a state that no entry names.
enum State : unsigned { None = 0, Shift = 1, Command = 2, Option = 4, Other = 8 };

unsigned stateOf(unsigned mods) {
  unsigned s = None;
  if (mods & mod::Shift) s |= Shift;
  if (mods & mod::Alt) s |= Command;
  if (mods & mod::Ctrl) s |= Option;
  if (mods & (mod::Super | mod::Hyper | mod::Meta)) s |= Other;
  return s;
}

struct Letter {
  char letter;
  int none, shift, command, shiftCommand, optionCommand;
};

constexpr Letter kLetters[] = {
    {'a', 40, 0, 0, 0, 0},  {'b', 18, 19, 0, 24, 0}, {'c', 67, 0, 0, 0, 0},  {'d', 38, 0, 0, 0, 0},
    {'e', 71, 0, 28, 0, 0}, {'f', 66, 0, 0, 0, 0},   {'g', 64, 65, 0, 0, 0}, {'h', 0, 0, 0, 11, 27},
    {'i', 75, 0, 25, 0, 0}, {'j', 0, 0, 26, 0, 0},   {'l', 76, 0, 0, 0, 0},  {'p', 39, 0, 30, 31, 0},
    {'q', 32, 0, 0, 0, 0},  {'r', 33, 72, 0, 0, 0},  {'s', 21, 73, 22, 0, 0}, {'t', 20, 44, 0, 0, 0},
    {'v', 43, 0, 0, 0, 0},  {'w', 29, 74, 0, 0, 0},  {'x', 77, 0, 0, 0, 0},
};

int letterAction(char32_t c, unsigned state) {
  for (Letter const& l : kLetters) {
    if (static_cast<char32_t>(l.letter) != c) continue;
    switch (state) {
      case None: return l.none;
      case Shift: return l.shift;
      case Command: return l.command;
      case Shift | Command: return l.shiftCommand;
      case Option | Command: return l.optionCommand;
      default: return 0;
    }
  }
  return 0;
}

// Letters go by the character they type, every other key by its place on
// the keyboard, which only the kitty protocol tells (its base layout key).
char32_t keyChar(KeyEvent const& key) {
  char32_t c = key.code;
  if (!(c >= 'a' && c <= 'z') && key.base != 0) c = key.base;
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  return c;
}

int charAction(KeyEvent const& key) {
  char32_t c = keyChar(key);
  unsigned state = stateOf(key.mods);
  // Plain text carries Shift+digit as the symbol above the digit; read it
  // as on a US keyboard.
  constexpr std::u32string_view kShiftedDigits = U"!@#$%^&*(";
  if (key.text) {
    if (auto at = kShiftedDigits.find(c); at != std::u32string_view::npos) {
      c = U'1' + static_cast<char32_t>(at);
      state |= Shift;
    }
  }
  if (c >= '1' && c <= '9') {
    int const d = static_cast<int>(c - '0');
    return state == None ? 45 + d : state == Shift ? 54 + d : 0;
  }
  if (c == ' ') return state == None ? 8 : state == Option ? 12 : 0;
  return letterAction(c, state);
}

}  // namespace

namespace {

int tableAction(KeyEvent const& key) {
  unsigned const state = stateOf(key.mods);
  switch (key.key) {
    case Key::Char: return charAction(key);
    case Key::Enter: return state == Command ? 78 : 7;
    case Key::Backspace: return state == None ? 9 : state == Command ? 23 : 0;
    case Key::Escape: return 9;
    case Key::Delete: return state == None ? 23 : 0;
    case Key::Home: return 5;
    case Key::End: return 6;
    case Key::Left: return 3;
    case Key::Right: return 4;
    case Key::Up: return state == Shift ? 36 : 1;
    case Key::Down: return state == Shift ? 37 : 2;
    case Key::Function:
      switch (key.code) {
        case 1: return state == None ? 34 : state == Shift ? 10 : state == Command ? 35 : 0;
        case 5: return state == Shift ? 45 : 15;
        case 6: return 16;
        case 7: return 17;
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace

int actionFor(KeyEvent const& key) {
  // The texts name the desktop's Ctrl keys: Ctrl without Alt is Command
  // wherever the terminal delivers it, and Option (Ctrl+Space) elsewhere.
  if ((key.mods & mod::Ctrl) && !(key.mods & mod::Alt)) {
    KeyEvent asCommand = key;
    asCommand.mods = (key.mods & ~mod::Ctrl) | mod::Alt;
    if (int const action = tableAction(asCommand); action != 0) return action;
  }
  return tableAction(key);
}

bool endsProgram(KeyEvent const& key) {
  if (key.key != Key::Char || key.kind == KeyKind::Release || key.mods != mod::Ctrl) return false;
  char32_t const c = keyChar(key);
  return c == 'c' || c == 'd';
}

void KeyActions::send(std::vector<ActionEvent>& out, int action, bool down, bool repeat) {
  auto const at = std::find(held_.begin(), held_.end(), action);
  if (down && at == held_.end()) held_.push_back(action);
  if (!down && at != held_.end()) held_.erase(at);
  out.push_back({action, down, repeat});
}

std::vector<ActionEvent> KeyActions::onKey(KeyEvent const& key) {
  std::vector<ActionEvent> out;
  bool const releases = releasesReported_ && !key.text;
  bool const pressed = key.kind != KeyKind::Release;
  bool const repeat = key.kind == KeyKind::Repeat;

  switch (key.key) {
    case Key::LeftShift:
    case Key::RightShift: {
      // Shift alone is a key of its own for the games: left 13, right 14.
      int const action = key.key == Key::LeftShift ? 13 : 14;
      if (repeat) break;
      send(out, action, pressed, false);
      if (pressed && !releases) send(out, action, false, false);
      break;
    }
    case Key::LeftControl:
    case Key::RightControl:
      // Control going down with no other modifier silences speech.
      if (key.kind == KeyKind::Press && (key.mods & ~mod::Ctrl) == 0) {
        send(out, 12, true, false);
        send(out, 12, false, false);
      }
      break;
    default: {
      int const action = actionFor(key);
      if (action == 0) break;
      if (!releases && !pressed) {
        // Where the terminal reports no releases, a release is the end of a
        // held key's repeats, told by their timing: it goes with the repeat
        // flag, for the screens that take a hold's end as the key let go.
        send(out, action, false, true);
      } else {
        send(out, action, pressed, repeat);
        // A press has its release made up at once; a held key's repeats
        // wait for the end of the hold.
        if (key.kind == KeyKind::Press && !releases) send(out, action, false, false);
      }
    }
  }
  return out;
}

void KeyActions::setKeyboardFlags(unsigned flags) { releasesReported_ = (flags & 2u) != 0; }

std::vector<ActionEvent> KeyActions::releaseHeld() {
  std::vector<ActionEvent> out;
  for (int action : held_) out.push_back({action, false, false});
  held_.clear();
  return out;
}

}  // namespace orv::shell
