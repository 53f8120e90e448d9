#pragma once
// A held key in a terminal that reports no key releases. Such a terminal
// sends a held key as the same key again and again at its auto-repeat rate:
// after a first delay (250 to 660 ms on common systems), about every 30 to
// 50 ms. Here that stream becomes one press followed by repeats, and the
// key's release once the repeats stop, so that every screen's own rule for a
// held key holds (menus keep moving, games ignore repeats) and a game may
// take the end of the hold as the key being let go.
//
// The same key again within the first delay may be the stream's first repeat
// or a second press by hand: it waits until the next one tells (a third
// within the repeat interval makes a stream), at most one repeat interval.
// Times are given by the caller, so tests need no clock.

#include <chrono>
#include <optional>
#include <vector>

#include "key_reader.h"

namespace orv::shell {

class HeldKeys {
 public:
  using Time = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  // Two events of one key closer than this are a held key's repeats.
  static constexpr Duration kRepeatInterval = std::chrono::milliseconds(100);
  // The longest first delay of auto-repeat taken into account: the same key
  // again sooner may be a held key's first repeat.
  static constexpr Duration kFirstDelay = std::chrono::milliseconds(750);

  // The events for one key press the terminal sent at `now`: none while it
  // waits to be told from a first repeat, a repeat in a stream, and before
  // another key the release that ends a stream.
  std::vector<KeyEvent> onKey(KeyEvent const& key, Time now);
  // What the time settles by `now`: a waiting press that no repeat followed,
  // or the release of a held key whose repeats stopped.
  std::vector<KeyEvent> expire(Time now);
  // When expire() next settles something; nullopt when nothing waits.
  std::optional<Time> due() const;
  // Forgets the key in hand, without events (the caller lets every action
  // go when a typed line takes the keys).
  void forget();

 private:
  // How long after a repeat the stream counts as ended: a few of its own
  // intervals, so the let-go is told soon, within the repeat interval.
  Duration endWait() const;

  std::optional<KeyEvent> last_;     // the latest key passed on
  Time lastAt_{};                    // when it (or its latest repeat) came
  bool streaming_ = false;           // repeats of `last_` were seen
  Duration gap_{};                   // the latest interval between repeats
  std::optional<KeyEvent> waiting_;  // the same key again, not yet told
  Time waitingAt_{};
};

}  // namespace orv::shell
