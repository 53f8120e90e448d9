#pragma once
// Which key an event means and which core action it sends. Keys are named by
// their X keyboard key codes, the positions on a US keyboard (evdev code plus
// 8, as X11 and Wayland report them): letters are looked up by the letter
// the layout types, so that they work by their labels on any layout; every
// other key goes by its position. Ctrl plays the part of Command and Alt
// that of Option in the key table; Super is the remaining modifier.

#include <optional>
#include <string>

namespace orv::desktop {

// The modifier state of an event: exactly these flags, nothing else.
struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool super = false;

  bool none() const { return !shift && !ctrl && !alt && !super; }
  bool operator==(Modifiers const&) const = default;
};

namespace keys {
// Positions used by the routing and the key table.
inline constexpr int Escape = 9, Backspace = 22, Return = 36, ControlLeft = 37, ShiftLeft = 50,
                     ShiftRight = 62, Space = 65, F1 = 67, F5 = 71, F6 = 72, F7 = 73, KeypadEnter = 104,
                     ControlRight = 105, Home = 110, Up = 111, PageUp = 112, Left = 113, Right = 114, End = 115,
                     Down = 116, PageDown = 117, Delete = 119;
// The position of a letter, a to z (either case); 0 for anything else.
constexpr int letter(char c) {
  //                   a   b   c   d   e   f   g   h   i   j   k   l   m
  constexpr int codes[]{38, 56, 54, 40, 26, 41, 42, 43, 31, 44, 45, 46, 58,
                        57, 32, 33, 24, 27, 39, 28, 30, 55, 25, 53, 29, 52};
  //                   n   o   p   q   r   s   t   u   v   w   x   y   z
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return c >= 'a' && c <= 'z' ? codes[c - 'a'] : 0;
}
}  // namespace keys

// What the window system says of one key event.
struct KeyFacts {
  int qtKey = 0;        // Qt::Key
  int scanCode = 0;     // the native key code; 0 when the platform gives none
  bool keypad = false;  // Qt's keypad modifier
};

// The key code of an event: a letter's position when the key types a
// letter a to z, else its native code; without one (some platforms, events
// made by programs) the position of the Qt key. 0 for an unknown key.
int keyCodeOf(KeyFacts const& facts);

// The action of a key in a modifier state; 0 for none.
int actionFor(int code, Modifiers const& modifiers);

// 1 to 9 for a digit key of the main row or the keypad; nothing otherwise.
std::optional<int> digitOf(int code);

// The view number (game 1, messages 2, voice 3, friends 4, history 5,
// leaderboard 0) that Ctrl and this key choose; nothing for other keys.
std::optional<int> viewShortcut(int code);

}  // namespace orv::desktop
