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
// Players tap far more than they hold, so a tap is never held back where
// the timing can tell it. The timing a real link delivers is not the
// keyboard's: a pty, tmux on a busy machine or ssh move each copy by tens
// of milliseconds and stall a stream now and then for hundreds, bringing
// what it held back all at once. So:
// - A key whose repeats act anyway (arrows, Home, End, the volume keys) is
//   acted on at every copy at once: a repeat where the figures put one or
//   the copies come faster than a hand, else a press.
// - Any other key (Enter, Escape, Space, letters: a key that answers or
//   commits) is acted on at once, except where its copy may be a first
//   repeat: where the figures put the first repeat (the first delay, give
//   or take a link's slack), and where nothing is known yet and a first
//   repeat may come, and where it came too soon after the copy before to be
//   a hand's (a program typing may send it so), and, until a stream has
//   shown the keyboard, where it came within kSecondRepeat of a copy passed
//   as a press where a first repeat may come (that hold's second repeat).
//   Only that copy waits: for the figures' interval and its slack, for the
//   next copy where the second repeat comes; for kTapWait (from the copy
//   before, where it may be a second repeat) elsewhere, for copies no hand
//   makes.
//   If they come, it was a hold's first repeat; if not, it was a press,
//   passed with the time it was made. Copies no hand makes (two within
//   kFasterThanHand, three within kTapWait) are a hold's repeats.
// - Once copies are a hold, a copy is a repeat unless it shows the key was
//   let go meanwhile: it came before the next repeat could (slow repeats;
//   read on the keyboard's clock, the line under the hold's copies that a
//   late copy or a stall's bunch does not move),
//   or after a silence in which more repeats were due than came with it (a
//   stalled link brings every copy it held). The hold ends after a silence
//   of its interval and kStall.
//
// The figures come from the keyboard model (KeyboardModel): told by the
// system, learned from a hold's stream, or guessed, where nothing else is
// known, from copies at a hand's pace shaped as a hold (a first gap, then a
// steady run longer than a player's taps keep), no slower than 400 ms: taps
// a second apart are as even as a keyboard's copies. A guess governs only
// the hold it was made in and the second repeat of later ones (their first
// is acted on as a tap there would be); a copy off its pace soon after it
// undoes it, while one after its run went on as long again is the key let
// go and pressed anew; a hold that stops at the copy it was made on, as
// taps do, drops it. A run at a learned interval from a press on, at
// another first delay, corrects a first delay that was a tap's gap. A first
// delay taken from a run (its first gap) waits no copy until a hold's own
// first repeat shows it: a hold whose first delay is about its interval has
// the tap before it as that gap. A hold
// whose first repeats a stall held back is found from the press before it
// (one that did not come an interval after the copy before, as a repeat of
// a hold under way does): a copy where its next repeat comes, after copies
// each no earlier than theirs and at most one of them late, as one stall
// brings them.
//
// What the timing cannot tell, and the way it errs: a press of a committing
// key right where a repeat of a hold of it would come is taken into the
// hold; where nothing is known, a hold's first repeat may count as a press,
// and a repeat at a hand's pace is presses until its shape shows; taps at
// one steady pace after a pause are taken for such a hold once their run is
// as long; a stall that holds back a hold's repeats may make some of them
// presses; taps brought together by a stall are a hold. Times are given by
// the caller, so tests need no clock.

#include <chrono>
#include <optional>
#include <vector>

#include "key_reader.h"
#include "keyboard_model.h"
#include "repeat_settings.h"

namespace orv::shell {

class KeyRepeats {
 public:
  using Time = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  // First delays a keyboard may be set to.
  static constexpr Duration kShortestDelay = std::chrono::milliseconds(150);
  static constexpr Duration kLongestDelay = std::chrono::milliseconds(2500);
  // The slowest repeat interval a keyboard may be set to.
  static constexpr Duration kLongestInterval = std::chrono::milliseconds(1000);
  // Gaps shorter than this are no hand's, however a link moved the copies
  // (taps 120 ms apart, each late by up to 60 ms): a held key.
  static constexpr Duration kFasterThanHand = std::chrono::milliseconds(60);
  // How far a link may move one gap between two copies: each copy late by
  // up to 60 ms, and a read and a frame more.
  static constexpr Duration kGapSlack = std::chrono::milliseconds(85);
  // How late a link makes one copy, stalls aside.
  static constexpr Duration kLinkLate = std::chrono::milliseconds(60);
  // How long a link may hold a stream back: tmux on a busy machine and ssh
  // showed gaps of up to 255 ms inside 33 ms streams; this covers a stall
  // of 300 ms and the slack.
  static constexpr Duration kStall = std::chrono::milliseconds(400);
  // Where nothing is known of the keyboard, the longest a committing key's
  // copy waits to be told from a first repeat; and anywhere, three copies
  // within it are no hand's (taps 120 ms apart, moved by 60 ms, span 180 ms
  // at least), but the start of a hold's repeats at the common rates
  // (intervals of 25 to 45 ms, moved by as much).
  static constexpr Duration kTapWait = std::chrono::milliseconds(150);

  // How soon after a hold's first repeat its second may come until the
  // keyboard is known: an interval of 30 ms, moved by a link's 60. Taps
  // 120 ms apart come closer only where the link was at its worst.
  static constexpr Duration kSecondRepeat = std::chrono::milliseconds(90);

  struct Timed {
    KeyEvent key;
    Time at;  // when it was made

    bool operator==(Timed const&) const = default;
  };

  // True for the keys whose repeats act wherever they are taken (moves,
  // volume steps): nothing is gained by holding them back.
  static bool repeatActs(KeyEvent const& key);

  // The system's settings (nullopt: no answer, which keeps what is
  // believed). Told other figures, what was learned or guessed is dropped.
  void setKnown(std::optional<RepeatSettings> settings) { model_.tell(settings); }
  // The settings learned from the streams; nullopt before one was seen.
  std::optional<RepeatSettings> learned() const { return model_.learned(); }
  // What is believed of the keyboard, and why.
  KeyboardModel const& model() const { return model_; }
  std::optional<RepeatSettings> figures() const { return model_.figures(); }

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

  std::vector<Timed> take(KeyEvent const& key, int count, Time now, Time lookedAt);
  void learnFromHold();
  void one(KeyEvent const& key, Time at, std::vector<Timed>& out);
  void step(Time at, std::vector<Timed>& out);
  void settle(Time now, std::vector<Timed>& out);
  bool noHands(Time at) const;
  void holdFromWaiting(Time at, std::vector<Timed>& out);
  void afterPress(Duration gap, Time at, std::vector<Timed>& out);
  std::optional<RepeatSettings> shape(Time at) const;
  // How many copies back the press was whose hold this copy continues.
  std::optional<std::size_t> lateRepeat(RepeatSettings const& figures, Time at) const;
  bool continuesHold(int count, Time now) const;
  void emit(KeyKind kind, Time at, std::vector<Timed>& out);
  void press(Time at, Duration gap, std::vector<Timed>& out);
  void repeat(Time at, std::vector<Timed>& out);
  void letGo(Time before, std::vector<Timed>& out);
  void beginHold(std::optional<Duration> firstDelay, Duration gap, Time at);
  void count(Time at);
  void spaceBunch(int copies, Time now, Duration every);
  Time figureSlot(Duration every) const;
  Duration interval() const;
  int enough() const;
  // The keyboard's clock under a hold: when its copy n was made, at the
  // earliest the copies allow.
  struct Clock {
    Time start;
    Duration every;
    bool figures = false;  // the figures' interval fits the copies
    Time at(int n) const { return start + every * n; }
  };
  std::optional<Clock> clock() const;
  Time holdEnd() const;

  KeyboardModel model_;

  std::optional<KeyEvent> last_;  // the key in hand
  bool moving_ = false;           // its repeats act
  Stage stage_ = Stage::Fresh;
  Time lastAt_{};                 // its latest copy
  std::optional<Time> beforeAt_;  // the copy before that, while it matters
  Time pressedAt_{};              // its latest copy passed as a press
  std::vector<Time> presses_;     // and those before it, copies in a row
  // Stage::Waiting: the copies that wait, the first's gap, when it is a
  // press, and the interval of the figures that put a first repeat there.
  std::vector<Time> waiting_;
  Duration waitGap_{};
  Time waitEnd_{};
  std::optional<Duration> waitInterval_;
  std::optional<Duration> waitDelay_;  // and their first delay
  // Set while the copy after one passed as a press waits: that press's gap,
  // the hold's first delay should it be one.
  std::optional<Duration> waitFirst_;
  // A copy passed as a press that may have been a first repeat: its gap.
  std::optional<Duration> maybeFirst_;
  std::optional<Duration> firstDelay_;  // the hold's first delay, when it had one
  bool firstUnshown_ = false;           // a run's first gap or what was believed, not a first repeat's
  std::optional<Duration> afterFirst_;  // the gap after its first repeat, where that was passed as a press
  bool maybeFirstBefore_ = false;       // the press before it may have been its first repeat
  Duration guess_{};                    // the hold's interval before its copies tell it
  bool guessKnown_ = false;             // from the figures
  bool holdGuessed_ = false;            // taken for a hold on a guess
  bool paceUnknown_ = false;            // begun by a stall's bunch whose pace nothing told
  Time holdFrom_{};                     // the hold's first repeat
  int repeats_ = 0;                     // and how many came since
  bool learnt_ = false;                 // what it shows was taken
  bool fitted_ = true;                  // its copies so far lie on the figures' line
  // When the hold's latest copy was made, as early as its copies allow.
  Time slot_{};
  // The hold's latest copies, by their number in it.
  struct Held {
    int n;
    Time at;
  };
  std::vector<Held> held_;
};

}  // namespace orv::shell
