#pragma once
// What is known of hands, links and keyboards, apart from any rule that
// reads keys: the rule that tells a held key from taps (KeyRepeats) and the
// simulated players, keyboards and links that test it both read these, so
// that a test's players are never made from the rule they test.

#include <chrono>

namespace orv::shell::key_facts {

using std::chrono::milliseconds;

// ---- Hands ----------------------------------------------------------------
// The quickest a player presses one key again. One finger taps a key 6 to
// 8 times a second at most (finger-tapping tests); two fingers taking turns
// on it, as players of rhythm games do, reach about 16 a second.
inline constexpr milliseconds kQuickestTap{60};

// ---- Links (a pty, tmux, ssh) -----------------------------------------------
// How late a copy of a key may reach the program, read between frames of
// 10 ms: a pty hands bytes on within a millisecond, tmux on its next turn,
// a local ssh within a few. Later than this, the link stalled.
inline constexpr milliseconds kLinkLate{25};
// A stall: the link (tmux on a busy machine, ssh) holds everything back and
// then brings it at once, in one read. Measured: gaps of 100 to 255 ms
// inside 33 ms streams; the longest is given room.
inline constexpr milliseconds kShortestStall{100};
inline constexpr milliseconds kLongestStall{400};

// ---- Keyboards ------------------------------------------------------------
// The first delay and interval a keyboard's auto-repeat can be set to: the
// Linux console (kbdrate) 250 to 1000 ms and 33 to 500 ms; GNOME's sliders
// 100 to 2000 ms and 10 to 110 ms (but a player who needs a slow repeat
// sets X's, whose interval goes to a second and more); what players use.
inline constexpr milliseconds kShortestDelay{150};
inline constexpr milliseconds kLongestDelay{2500};
inline constexpr milliseconds kShortestInterval{16};
inline constexpr milliseconds kLongestInterval{1000};

struct Keyboard {
  milliseconds delay;
  milliseconds interval;
  char const* where;
};
// Keyboards as they come and as players set them.
inline constexpr Keyboard kKeyboards[] = {
    {milliseconds(660), milliseconds(40), "an X server's own (xset: delay 660 ms, 25 a second)"},
    {milliseconds(500), milliseconds(30), "GNOME's (delay 500 ms, repeat-interval 30 ms)"},
    {milliseconds(500), milliseconds(33), "Windows' and many desktops' (about 500 ms and 30 a second)"},
    {milliseconds(250), milliseconds(92), "the Linux console's (kbdrate: 250 ms, 10.9 a second)"},
    {milliseconds(250), milliseconds(30), "a quick setting"},
    {milliseconds(660), milliseconds(1000), "a slow repeat, as a player who needs one sets it"},
    {milliseconds(1200), milliseconds(50), "a long first delay, as a player who needs one sets it"},
};

}  // namespace orv::shell::key_facts
