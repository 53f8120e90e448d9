#pragma once
// The turn timer that every game shares. A game starts it with the seconds
// the player has left for a turn; the timer warns as the time runs out (a
// ticking clock from 13 s while the player is in another window, a spoken
// warning at 10 s, a signal for each of the last five seconds) and then stops
// running. What happens when the time is up is the game's business: it reads
// `running` and `remaining`. The warning and the countdown's signals (a
// dealer's counted seconds among them) are all that sounds over a cover: the
// player's time runs on under it. Main thread only, stepped by the frame
// right after the speech queue.

#include <cstdint>
#include <functional>
#include <memory>

#include "audio/sound.h"

namespace orv {

struct Context;

struct Deadline {
  // Asked for each of the last five seconds (5 to 1): a sound it has already
  // started, or null for silence in that second.
  using Countdown = std::function<std::unique_ptr<Sound>(Context&, int)>;

  // Starts a turn of `seconds`, silencing the previous turn first. A time of
  // zero or less leaves the timer idle; the countdown is replaced either way.
  void start(double seconds, Countdown voice);
  // Ends the turn and silences its sounds; `remaining` keeps the time left.
  void stop();
  // stop(), and forgets the countdown, which may point into a game that is
  // going away.
  void clear();
  // Once per frame with the frame's elapsed seconds.
  void update(Context& ctx, double dt);
  // A turn started once the line that opened it was said, with what was
  // left of it: a spoken warning whose point has passed is said now rather
  // than skipped (the countdown's signals still mark the last seconds).
  void warnIfPassed(Context& ctx);

  // The spoken warning comes when this much time is left.
  static constexpr double kWarnAt = 10;

  bool running = false;
  double remaining = 0;
  bool tickStarted = false;  // the 13-second point is behind
  bool warned = false;       // the 10-second point is behind
  int lastBeep = 6;          // a signal plays only for a smaller whole second
  // Counts turns started and stopped: a warning of one is not said in another.
  std::uint64_t turn = 0;
  Countdown countdown;
  std::unique_ptr<Sound> beep;      // what the countdown returned last
  std::unique_ptr<Sound> ticktock;  // the ticking clock
};

}  // namespace orv
