#pragma once
// A held key in a terminal that reports no key releases. Such a terminal
// sends a held key as the same key again and again: the first copy at once,
// the next after the keyboard's first delay, then one every interval. Here
// that stream becomes one press followed by repeats, and the key's release
// once the repeats stop, so that every screen's own rule for a held key
// holds (menus keep moving, games ignore repeats) and a game may take the
// end of the hold as the key being let go.
//
// Where the figures come from, in order: the system (RepeatSource: the
// console, the X server, the desktop's settings), read again now and then
// so that a change is followed; where nothing answers, the streams the
// terminal sent: a first gap between 150 ms and 2 s, then two gaps that
// agree, give the first delay and the interval, each replaced by the next
// stream that shows others. A stream of the same key faster than any hand
// (two gaps in a row under 70 ms) is a hold whatever came before; nothing
// is learned from it. One such gap alone is a press (a script's keys, Enter
// again at a prompt that came at once): it waits for the next copy at most
// that long.
//
// What waits: only the same key again where the first repeat would come
// (the first delay, give or take a terminal's jitter; before anything is
// known, anywhere from 150 ms to 2 s). It is told by the next copy: one at
// the interval makes both repeats; none, and it was a press, passed with
// the time it was made. Every other copy is a press, passed at once. In a
// stream, a copy off the stream's interval is a new press after a release.
// A game whose answer to a press depends on when it came acts as of the
// time it was made, however late it is told (archery: a press made while
// the bow was still drawing does nothing, as it would have then).
//
// Where nothing tells the figures, presses that show a first gap and then
// two that agree were a hold whose first delay changed: the rest of it is
// repeats, and its figures are learned.
//
// What the timing cannot tell apart: presses by hand that fall where a
// hold's repeats would (at the first delay, then at the interval) from a
// hold; before the figures are known, a hold whose first delay equals its
// interval from steady presses at that pace (they stay presses); and,
// where nothing is told, a first delay changed in the middle of a session
// from presses, until three of its copies have come (they count as
// presses).
// Times are given by the caller, so tests need no clock.

#include <chrono>
#include <optional>
#include <vector>

#include "key_reader.h"
#include "repeat_settings.h"

namespace orv::shell {

class HeldKeys {
 public:
  using Time = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  // First delays and intervals taken into account when none is known.
  static constexpr Duration kShortestDelay = std::chrono::milliseconds(150);
  static constexpr Duration kLongestDelay = std::chrono::milliseconds(2000);
  static constexpr Duration kSlowestInterval = std::chrono::milliseconds(500);
  // Gaps shorter than this are no hand's: a held key.
  static constexpr Duration kFasterThanHand = std::chrono::milliseconds(70);
  // What a terminal's timing (the pty, tmux, a busy machine) may add to a
  // first delay, and to an interval.
  static constexpr Duration kDelayJitter = std::chrono::milliseconds(40);
  static constexpr Duration kIntervalJitter = std::chrono::milliseconds(25);

  struct Timed {
    KeyEvent key;
    Time at;  // when it was made

    bool operator==(Timed const&) const = default;
  };

  // The system's settings (nullopt: it does not tell).
  void setKnown(std::optional<RepeatSettings> settings) { known_ = settings; }
  // The settings learned from the streams; nullopt before one was seen.
  std::optional<RepeatSettings> learned() const { return learned_; }

  // The events for `count` copies of one key that one read brought at
  // `now`, the input having been found empty at `lookedAt` last: a press at
  // once, none while a copy waits to be told from a first repeat, repeats
  // in a stream, and the release that ends a stream.
  std::vector<Timed> onKey(KeyEvent const& key, int count, Time now, Time lookedAt);
  // What the time settles by `now`, the input having been found empty then:
  // a waiting copy that no repeat followed, or the release of a held key
  // whose repeats stopped.
  std::vector<Timed> expire(Time now);
  // When expire() next settles something; nullopt when nothing waits.
  std::optional<Time> due() const;
  // Forgets the key in hand, without events (keys let go elsewhere).
  void forget();
  // The key last pressed, whose repeats and release may still come.
  std::optional<KeyEvent> inHand() const { return last_; }

 private:
  std::optional<RepeatSettings> settings() const { return known_ ? known_ : learned_; }
  void one(KeyEvent const& key, Time at, std::vector<Timed>& out);
  // Tells the waiting copies what they are, as far as `now` shows.
  void tell(Time now, std::vector<Timed>& out);
  // When the waiting copies are settled as presses if nothing follows.
  std::optional<Time> waitEnd() const;
  bool atFirstDelay(Duration gap) const;
  bool atInterval(Duration gap) const;
  void press(Time at, std::vector<Timed>& out);
  void repeat(Time at, std::vector<Timed>& out);
  void letGo(Time before, std::vector<Timed>& out);
  void streamGap(Duration gap);
  bool pressesWereAStream(Time at) const;

  std::optional<RepeatSettings> known_;
  std::optional<RepeatSettings> learned_;
  std::optional<KeyEvent> last_;  // the key in hand
  Time lastAt_{};                 // its latest press or repeat passed on
  std::vector<Time> waiting_;     // its copies not yet told
  bool streaming_ = false;        // repeats of `last_` were seen
  bool released_ = false;         // a stream of `last_` ended since its press
  Duration interval_{};           // this stream's interval
  std::optional<Duration> firstDelay_;  // this stream's first gap, when it had one
  Duration previousGap_{};
  std::vector<Time> presses_;  // the latest presses of `last_`, up to three
};

}  // namespace orv::shell
