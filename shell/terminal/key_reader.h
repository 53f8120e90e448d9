#pragma once
// Turns the bytes a terminal sends into key events: plain text, the escape
// sequences of xterm, rxvt and the Linux console, and the kitty keyboard
// protocol with its press, repeat and release events, and bracketed pastes
// (the text between ESC [ 200 ~ and ESC [ 201 ~). It never touches the
// terminal: the caller feeds the bytes it read and, when nothing more came
// for a moment, calls expire() so that a lone Escape counts as the key.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::shell {

enum class Key : std::uint8_t {
  Char,  // `code` is the character, letters in lower case
  Enter,
  Tab,
  Backspace,
  Escape,
  Delete,  // the forward delete key
  Insert,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Function,  // `code` is the number: 1 for F1
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  OtherModifier,  // Alt, Super and the like pressed alone
  Unknown,
};

// Modifier bits, as the kitty protocol numbers them. Lock keys are dropped.
namespace mod {
inline constexpr unsigned Shift = 1;
inline constexpr unsigned Alt = 2;
inline constexpr unsigned Ctrl = 4;
inline constexpr unsigned Super = 8;
inline constexpr unsigned Hyper = 16;
inline constexpr unsigned Meta = 32;
}  // namespace mod

enum class KeyKind : std::uint8_t { Press, Repeat, Release };

struct KeyEvent {
  Key key = Key::Unknown;
  char32_t code = 0;  // Char: the character without modifiers; Function: its number
  char32_t base = 0;  // the key in this position on a US keyboard, when the terminal tells
  unsigned mods = 0;  // mod:: bits
  KeyKind kind = KeyKind::Press;
  bool text = false;  // arrived as plain text: no release will ever be reported for it

  bool operator==(KeyEvent const&) const = default;
};

// The same key with the same modifiers, whatever the kind of event.
inline bool sameKey(KeyEvent const& a, KeyEvent const& b) {
  return a.key == b.key && a.code == b.code && a.mods == b.mods;
}

struct TermEvent {
  enum class Type : std::uint8_t { Key, FocusIn, FocusOut, KeyboardFlags, Paste };
  Type type = Type::Key;
  KeyEvent key;        // Type::Key
  unsigned flags = 0;  // Type::KeyboardFlags: the kitty flags the terminal has in force
  std::string text;    // Type::Paste: the pasted bytes as they came, line breaks included
  // When it was made, where the caller knows (KeyInput); unset here.
  std::chrono::steady_clock::time_point at{};

  bool operator==(TermEvent const&) const = default;
};

class KeyReader {
 public:
  // Events for every complete key in the bytes so far; an incomplete
  // sequence at the end waits for the next bytes.
  std::vector<TermEvent> feed(std::string_view bytes);
  // Settles what waits: a lone ESC is the Escape key, ESC and one more byte
  // an Alt key; a cut-off sequence is dropped.
  std::vector<TermEvent> expire();
  // True while an incomplete sequence or an unfinished paste waits.
  bool pending() const { return pasting_ || !buffer_.empty(); }
  // True while a paste has begun and its end has not come: a slow link may
  // bring it in pieces, so the caller waits longer before expire().
  bool pasting() const { return pasting_; }
  // True when all that waits is ESCs: Escape keys, or the last the start
  // of a sequence.
  bool onlyEscapes() const { return !pasting_ && !buffer_.empty() && buffer_.find_first_not_of('\x1b') == std::string::npos; }
  // A raw terminal sends CR for Enter and LF for Ctrl+J (the default); keys
  // piped in end their lines with LF, which is Enter there.
  void setLineFeedIsCtrlJ(bool on) { lineFeedIsCtrlJ_ = on; }

 private:
  std::vector<TermEvent> parse(bool final);
  void addPasted(std::string_view bytes);
  std::string buffer_;
  bool pasting_ = false;
  std::string pasted_;
  bool lineFeedIsCtrlJ_ = true;
  // An overlong sequence was dropped and may go on: 1 with parameter bytes,
  // 2 with intermediate bytes only.
  std::uint8_t skippingNoise_ = 0;
};

}  // namespace orv::shell
