#include "key_actions.h"

#include <algorithm>
#include <string_view>

#include "api/orv.h"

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

// Each letter's action alone, with Shift, with Command, with Shift and
// Command, and with Option and Command; 0 where the letter has none.
constexpr Letter kLetters[] = {
    {'a', ORV_ACTION_KEY_A, 0, 0, 0, 0},
    {'b', ORV_ACTION_ADD_BOT, ORV_ACTION_REMOVE_BOT, 0, ORV_ACTION_CALL_TESTER, 0},
    {'c', ORV_ACTION_KEY_C, 0, 0, 0, 0},
    {'d', ORV_ACTION_KEY_D, 0, 0, 0, 0},
    {'e', ORV_ACTION_KEY_E, 0, ORV_ACTION_SPECTATOR, 0, 0},
    {'f', ORV_ACTION_KEY_F, 0, 0, 0, 0},
    {'g', ORV_ACTION_KEY_G, ORV_ACTION_KEY_SHIFT_G, 0, 0, 0},
    {'h', 0, 0, 0, ORV_ACTION_SHORTCUTS, ORV_ACTION_TABLE_PRIVACY},
    {'i', ORV_ACTION_KEY_I, 0, ORV_ACTION_INVITE, 0, 0},
    {'j', 0, 0, ORV_ACTION_JOIN_INVITATION, 0, 0},
    {'l', ORV_ACTION_KEY_L, 0, 0, 0, 0},
    {'p', ORV_ACTION_KEY_P, 0, ORV_ACTION_STREAM_STOP, ORV_ACTION_STREAM_TITLE, 0},
    {'q', ORV_ACTION_TABLE_KEY, 0, 0, 0, 0},
    {'r', ORV_ACTION_ROUND, ORV_ACTION_KEY_SHIFT_R, 0, 0, 0},
    {'s', ORV_ACTION_SCORE, ORV_ACTION_KEY_SHIFT_S, ORV_ACTION_SAVE, 0, 0},
    {'t', ORV_ACTION_WHOSE_TURN, ORV_ACTION_KEY_SHIFT_T, 0, 0, 0},
    {'v', ORV_ACTION_KEY_V, 0, 0, 0, 0},
    {'w', ORV_ACTION_WHO_HOSTS, ORV_ACTION_KEY_SHIFT_W, 0, 0, 0},
    {'x', ORV_ACTION_KEY_X, 0, 0, 0, 0},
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
    return state == None ? ORV_ACTION_DIGIT_1 - 1 + d : state == Shift ? ORV_ACTION_SHIFT_DIGIT_1 - 1 + d : 0;
  }
  if (c == ' ') return state == None ? ORV_ACTION_SELECT : state == Option ? ORV_ACTION_SILENCE : 0;
  return letterAction(c, state);
}

}  // namespace

namespace {

int tableAction(KeyEvent const& key) {
  unsigned const state = stateOf(key.mods);
  switch (key.key) {
    case Key::Char: return charAction(key);
    case Key::Enter: return state == Command ? ORV_ACTION_KEY_CTRL_RETURN : ORV_ACTION_ACTIVATE;
    case Key::Backspace: return state == None ? ORV_ACTION_BACK : state == Command ? ORV_ACTION_DELETE : 0;
    case Key::Escape: return ORV_ACTION_BACK;
    case Key::Delete: return state == None ? ORV_ACTION_DELETE : 0;
    case Key::Home: return ORV_ACTION_FIRST;
    case Key::End: return ORV_ACTION_LAST;
    case Key::Left: return ORV_ACTION_LEFT;
    case Key::Right: return ORV_ACTION_RIGHT;
    case Key::Up: return state == Shift ? ORV_ACTION_STEP_UP : ORV_ACTION_UP;
    case Key::Down: return state == Shift ? ORV_ACTION_STEP_DOWN : ORV_ACTION_DOWN;
    case Key::Function:
      switch (key.code) {
        case 1: return state == None ? ORV_ACTION_MANUAL : state == Shift ? ORV_ACTION_HELP
                     : state == Command ? ORV_ACTION_CHANGES : 0;
        case 5: return state == Shift ? ORV_ACTION_PREVIOUS_CHANNEL : ORV_ACTION_NEXT_CHANNEL;
        case 6: return ORV_ACTION_VOLUME_DOWN;
        case 7: return ORV_ACTION_VOLUME_UP;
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

bool stopsProgram(KeyEvent const& key) { return key.key == Key::Char && key.mods == mod::Ctrl && keyChar(key) == 'z'; }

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
      // Shift alone is a key of its own for the games.
      int const action = key.key == Key::LeftShift ? ORV_ACTION_LEFT_SHIFT : ORV_ACTION_RIGHT_SHIFT;
      if (repeat) break;
      send(out, action, pressed, false);
      if (pressed && !releases) send(out, action, false, false);
      break;
    }
    case Key::LeftControl:
    case Key::RightControl:
      // Control going down with no other modifier silences speech.
      if (key.kind == KeyKind::Press && (key.mods & ~mod::Ctrl) == 0) {
        send(out, ORV_ACTION_SILENCE, true, false);
        send(out, ORV_ACTION_SILENCE, false, false);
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
