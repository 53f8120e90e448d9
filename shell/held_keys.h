#pragma once
// A held key in a terminal that reports no key releases. Such a terminal
// sends a held key as the same key again and again at its auto-repeat rate:
// after a first delay (250 ms to a second), about every 25 to 120 ms, as the
// player set it. Here that stream becomes one press followed by repeats,
// and the key's release once the repeats stop, so that every screen's own
// rule for a held key holds (menus keep moving, games ignore repeats) and a
// game may take the end of the hold as the key being let go.
//
// The same key again within the first delay may be the stream's first
// repeat or a second press by hand: it waits until the next one tells. A
// stream's repeats come much closer together than its first delay, at the
// terminal's own interval, learned from the streams seen (two gaps in a row
// that agree); presses by hand come about as far apart each time. Every
// event carries the time it was made, so what waits is still dated right.
// Several copies of the key in one read mean the reader was late, not that
// the key was let go: they are spread over the time since the last one.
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

  // The longest first delay of auto-repeat taken into account: the same key
  // again sooner may be a held key's first repeat.
  static constexpr Duration kFirstDelay = std::chrono::milliseconds(1000);
  // The slowest auto-repeat taken into account before one was learned.
  static constexpr Duration kSlowestRepeat = std::chrono::milliseconds(250);

  struct Timed {
    KeyEvent key;
    Time at;  // when it was made

    bool operator==(Timed const&) const = default;
  };

  // The events for `count` copies of one key press that one read brought
  // at `now`: none while the last waits to be told from a first repeat,
  // repeats in a stream, and before another key the release that ends a
  // stream.
  std::vector<Timed> onKey(KeyEvent const& key, int count, Time now);
  // What the time settles by `now`, the input having been found empty then:
  // a waiting press that no repeat followed, or the release of a held key
  // whose repeats stopped.
  std::vector<Timed> expire(Time now);
  // When expire() next settles something; nullopt when nothing waits.
  std::optional<Time> due() const;
  // Forgets the key in hand, without events (keys let go elsewhere).
  void forget();
  // The key last pressed, whose repeats and release may still come.
  std::optional<KeyEvent> inHand() const { return last_; }
  // The auto-repeat interval learned from the streams; zero before.
  Duration learned() const { return learned_; }

 private:
  void one(KeyEvent const& key, Time at, std::vector<Timed>& out);
  // The latest a stream's next repeat may come after the one before.
  Duration repeatWait() const;
  // The latest the third of a key may come after a second that waits.
  Duration thirdWait() const;
  void gapSeen(Duration gap);
  // When a stream's key was let go, as near as its repeats tell: half an
  // interval after the last one.
  Time letGoAt() const;

  std::optional<KeyEvent> last_;     // the latest key passed on
  Time lastAt_{};                    // when it (or its latest repeat) came
  bool streaming_ = false;           // repeats of `last_` were seen
  Duration gap_{};                   // the widest interval of this stream
  Duration previousGap_{};           // the interval before the latest
  Duration learned_{};               // the terminal's repeat interval
  std::optional<KeyEvent> waiting_;  // the same key again, not yet told
  Time waitingAt_{};
};

}  // namespace orv::shell
