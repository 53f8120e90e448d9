#pragma once
// One key event and the action numbers shared by the host and every screen.
// The host folds modifiers into the number, so one number is one complete
// command. The frame gives meaning to the numbers below; every other number
// reaches the top screen unchanged for the games and the lobby to interpret.

#include <cstdint>

namespace orv {

using Action = std::int32_t;

namespace actions {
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
}  // namespace actions

// Passed by const reference and never stored.
struct Input {
  Action action = 0;
  bool down = false;    // a press; false for a release
  bool repeat = false;  // an automatic repetition of a held key
};

}  // namespace orv
