#pragma once
// A key held down in a terminal that reports no key releases. Such a
// terminal sends a held key as the same key again and again: the first copy
// at once, the next after the keyboard's first delay, then one every
// interval. Here that stream becomes one press followed by repeats, and the
// key's release once the stream has stopped, so that every screen's own rule
// for a held key holds (menus keep moving, games and the keys that answer or
// commit ignore repeats) and a game may take the end of the hold as the key
// being let go.
//
// The timing a real link delivers is not the keyboard's: a pty, tmux on a
// busy machine or ssh move each copy by tens of milliseconds and stall a
// stream now and then for hundreds. So:
// - Once copies are a hold, every copy of the key is a repeat; the hold ends
//   only after a silence of its interval and kStall.
// - A key whose repeats act anyway (arrows, Home, End, the volume keys) is
//   acted on at every copy at once: a repeat where the figures put one or
//   the copies come faster than a hand, else a press.
// - Any other key (Enter, Escape, Space, letters: a key that answers or
//   commits) must never act twice for one hold. Its copy where a first
//   repeat may come waits for the next copy, at most kLongestWait, or as
//   long as the interval where the system's figures were confirmed by a
//   stream. A copy that follows within that wait makes the two a hold; none,
//   and the copy was a press, passed with the time it was made.
//
// The figures: the system's (RepeatSource: the console, the X server, the
// desktop's settings), trusted for the keys that commit only once a stream
// showed them, since a display left over in tmux or a remote X tells another
// keyboard's; and the figures learned from the streams, which replace the
// system's where they disagree. Where nothing was confirmed, a first delay
// may be anything from kShortestDelay to kLongestDelay: a changed setting is
// followed without being told.
//
// What the timing cannot tell, and the way it errs: a press of a committing
// key right after a hold of it, within the hold's ending silence, is merged
// into the hold; taps of such a key at a steady pace under kLongestWait,
// three or more, are a hold where nothing is confirmed (taken once); an
// arrow's first repeat is a press where the figures do not put it there, and
// so is every copy of a stream slower than a hand that they do not tell. Times are given by the caller, so tests need no clock.

#include <chrono>
#include <optional>
#include <vector>

#include "key_reader.h"
#include "repeat_settings.h"

namespace orv::shell {

class KeyRepeats {
 public:
  using Time = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  // First delays and intervals a keyboard may be set to.
  static constexpr Duration kShortestDelay = std::chrono::milliseconds(150);
  static constexpr Duration kLongestDelay = std::chrono::milliseconds(2000);
  static constexpr Duration kSlowestInterval = std::chrono::milliseconds(500);
  // Gaps shorter than this are no hand's: a held key.
  static constexpr Duration kFasterThanHand = std::chrono::milliseconds(70);
  // How far a link may move one gap between two copies: each copy late by
  // up to 60 ms, and a read and a frame more.
  static constexpr Duration kGapSlack = std::chrono::milliseconds(85);
  // How long a link may hold a stream back: tmux on a busy machine and ssh
  // showed gaps of up to 255 ms inside 33 ms streams; this covers a stall
  // of 300 ms and the slack.
  static constexpr Duration kStall = std::chrono::milliseconds(400);
  // The longest a committing key's copy waits to be told from a first
  // repeat: the slowest interval and its slack.
  static constexpr Duration kLongestWait = kSlowestInterval + kGapSlack;

  struct Timed {
    KeyEvent key;
    Time at;  // when it was made

    bool operator==(Timed const&) const = default;
  };

  // True for the keys whose repeats act wherever they are taken (moves,
  // volume steps): nothing is gained by holding them back.
  static bool repeatActs(KeyEvent const& key);

  // The system's settings (nullopt: it does not tell). Told again unchanged,
  // nothing changes; told other figures, they wait for a stream to confirm
  // them, and what was learned is dropped.
  void setKnown(std::optional<RepeatSettings> settings);
  // The settings learned from the streams; nullopt before one was seen.
  std::optional<RepeatSettings> learned() const { return learned_; }
  // True once a stream showed the system's figures.
  bool confirmed() const { return confirmed_; }

  // The events for `count` copies of one key that one read brought at
  // `now`, the input having been found empty at `lookedAt` last: a press at
  // once, none while a copy waits to be told from a first repeat, repeats
  // in a hold, and the release that ends a hold.
  std::vector<Timed> onKey(KeyEvent const& key, int count, Time now, Time lookedAt);
  // What the time settles by `now`, the input having been found empty then:
  // a waiting copy that no repeat followed, or the release of a hold whose
  // stream stopped.
  std::vector<Timed> expire(Time now);
  // When expire() next settles something; nullopt when nothing waits.
  std::optional<Time> due() const;
  // Forgets the key in hand, without events (keys let go elsewhere).
  void forget();
  // The key last pressed, whose repeats and release may still come.
  std::optional<KeyEvent> inHand() const { return last_; }

 private:
  enum class Stage { Fresh, Pressed, Waiting, Holding };

  void one(KeyEvent const& key, Time at, std::vector<Timed>& out);
  void settle(Time now, std::vector<Timed>& out);
  void afterPress(Duration gap, Time at, std::vector<Timed>& out);
  void emit(KeyKind kind, Time at, std::vector<Timed>& out);
  void press(Time at, std::vector<Timed>& out);
  void repeat(Time at, std::vector<Timed>& out);
  void letGo(Time before, std::vector<Timed>& out);
  void beginHold(Duration firstGap, Duration interval);
  void addGap(Duration gap);
  Duration interval() const;
  Time holdEnd() const;
  bool trusted() const { return confirmed_ && known_ && known_->repeats; }
  // The figures the keys whose repeats act go by: learned, else told.
  std::optional<RepeatSettings> figures() const;

  std::optional<RepeatSettings> known_;
  std::optional<RepeatSettings> learned_;
  bool confirmed_ = false;

  std::optional<KeyEvent> last_;  // the key in hand
  bool moving_ = false;           // its repeats act
  Stage stage_ = Stage::Fresh;
  Time lastAt_{};     // its latest copy
  Time pressedAt_{};  // its latest copy passed as a press
  Time waitEnd_{};  // Stage::Waiting: when the waiting copy (lastAt_) is a press
  // A copy passed as a press that may have been a first repeat: its gap.
  std::optional<Duration> maybeFirst_;
  std::optional<Duration> firstDelay_;  // the hold's first delay, when it had one
  std::vector<Duration> gaps_;          // the hold's latest gaps
};

}  // namespace orv::shell
