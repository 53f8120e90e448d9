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
// Measured: a key held through tmux (a control-mode client sending the
// copies of a 250/30 keyboard on time, as an X server or terminal does),
// read from a pty in raw mode between frames of 10 ms, 300-ms holds, each
// copy's arrival against when it was due, 8 cores:
//   load 7-12 (with 12 busy loops or not), 600 copies: late by 6 ms at the
//     median, 10 at the 90th, 12-13 at the 99th; the gap between two copies
//     each alone in a read off by 11 ms at the 99th; once in 200 holds the
//     sender itself was not run in time and its copy came 91 ms late;
//   load 26-55 (others' builds), 420 copies: 7-12 ms at the median, 15-30
//     at the 90th, 60 at the 99th of the run of 300, 224 at the most. The
//     link (sent to read) adds 20-24 ms at the 99th, 38-55 at the most;
//     the rest is the sender not run when a copy was due: it then sends the
//     copies it owes at once, read together (a stall, below), save a hold's
//     last, which comes alone: in 4 of 140 holds 56-177 ms late.
// How late a copy may come and still be judged by its time: the light
// load's worst with room, the loaded machine's 90th-95th. A copy later
// than this came in a stall; one that comes alone is read as a tap would
// be at that time (the README's cost).
inline constexpr milliseconds kLinkLate{25};
// The latest a copy came (above), drawn for a hold's last copy alone.
inline constexpr milliseconds kLoneLate{224};
// How late a copy comes on a loaded machine, save one in a hundred (above:
// the 99th percentile at load 26-55). So late came a hold's press, the
// first copy sent after a silence, in orvane under tmux at load 16-37:
// 33-61 ms, in each hold of 250/30 and 500/33 that acted twice.
inline constexpr milliseconds kLinkLateLoaded{60};
// A stall: the link (tmux on a busy machine, ssh) holds everything back and
// then brings it at once, in one read. Measured: gaps of 100 to 255 ms
// inside 33 ms streams; the longest is given room.
inline constexpr milliseconds kShortestStall{100};
inline constexpr milliseconds kLongestStall{400};
// What a stall lets go of comes in one read, or, where the sender writes
// each copy on its own and the reader wakes on the first, in reads up to
// this far apart each.
inline constexpr milliseconds kStallSpread{3};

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
