#pragma once
// One key event and the action numbers shared by the host and every screen.
// The host folds modifiers into the number, so one number is one complete
// command. The frame gives meaning to the numbers below; every other number
// reaches the top screen unchanged for the games and the lobby to interpret.

#include <cstdint>

namespace orv {

using Action = std::int32_t;

namespace actions {
// The core's one list of the numbers; the public header names the same
// numbers for the hosts, and the interface layer checks that the two agree.
// Menu actions.
inline constexpr Action Up = 1;
inline constexpr Action Down = 2;
inline constexpr Action Left = 3;
inline constexpr Action Right = 4;
inline constexpr Action First = 5;
inline constexpr Action Last = 6;
inline constexpr Action Activate = 7;
inline constexpr Action Select = 8;
inline constexpr Action Back = 9;
// Global actions, answered by the context on every screen.
inline constexpr Action Help = 10;
inline constexpr Action Shortcuts = 11;
inline constexpr Action Silence = 12;
inline constexpr Action NextChannel = 15;
inline constexpr Action VolumeDown = 16;
inline constexpr Action VolumeUp = 17;
inline constexpr Action Invite = 25;
inline constexpr Action JoinInvitation = 26;
inline constexpr Action TablePrivacy = 27;
inline constexpr Action Spectator = 28;
inline constexpr Action WhoHosts = 29;
inline constexpr Action StreamStop = 30;
inline constexpr Action StreamTitle = 31;
inline constexpr Action TableKey = 32;
inline constexpr Action Manual = 34;
inline constexpr Action Changes = 35;
inline constexpr Action PreviousChannel = 45;
// Keys of every table: the local table and saved-games screens, the lobby's
// table menu, the options menus and the games.
inline constexpr Action LeftShift = 13;
inline constexpr Action RightShift = 14;
inline constexpr Action AddBot = 18;
inline constexpr Action RemoveBot = 19;
inline constexpr Action WhoseTurn = 20;
inline constexpr Action Score = 21;
inline constexpr Action Save = 22;
inline constexpr Action Delete = 23;
inline constexpr Action CallTester = 24;
inline constexpr Action Round = 33;
inline constexpr Action StepUp = 36;
inline constexpr Action StepDown = 37;
// Keys each game gives a meaning of its own, named for the key the hosts
// send them for; a game names its own use of them beside its input.
inline constexpr Action KeyD = 38;
inline constexpr Action KeyP = 39;
inline constexpr Action KeyA = 40;
inline constexpr Action KeyV = 43;
inline constexpr Action KeyShiftT = 44;
inline constexpr Action Digit1 = 46;  // digits 1 to 9: 46 to 54
inline constexpr Action Digit9 = 54;
inline constexpr Action ShiftDigit1 = 55;  // Shift with digits 1 to 9: 55 to 63
inline constexpr Action ShiftDigit9 = 63;
inline constexpr Action KeyG = 64;
inline constexpr Action KeyShiftG = 65;
inline constexpr Action KeyF = 66;
inline constexpr Action KeyC = 67;
inline constexpr Action KeyE = 71;
inline constexpr Action KeyShiftR = 72;
inline constexpr Action KeyShiftS = 73;
inline constexpr Action KeyShiftW = 74;
inline constexpr Action KeyI = 75;
inline constexpr Action KeyL = 76;
inline constexpr Action KeyX = 77;
inline constexpr Action KeyCtrlReturn = 78;
}  // namespace actions

// Passed by const reference and never stored.
struct Input {
  Action action = 0;
  bool down = false;    // a press; false for a release
  bool repeat = false;  // an automatic repetition of a held key
};

}  // namespace orv
