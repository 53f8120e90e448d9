#pragma once
// A key held down in a terminal that reports no key releases. Such a
// terminal sends a held key as the same key again and again: at once, after
// the keyboard's first delay, then every interval. Here that stream becomes
// one press, repeats, and a release once it stops; every other copy is a
// press (its release is made up at once by KeyActions).
//
// Told figures (the console, X, the desktop) are the keyboard: a copy at
// the told first delay after a press, or at the told interval after a
// repeat (each within kGapSlack, kHoldSlack after a repeat slower than a
// hand taps, or a stall's bunch from there), is a repeat, however soon the
// hold ends; presses read together start no first delay; every other copy
// is a press in its frame. A copy alone that a stall may have made late
// goes on with the hold if the next comes where its next repeat would. A
// copy off the told first delay after a press by a loaded machine's
// lateness (kHoldSlack: the press or the first repeat came that late) is
// the first repeat where the next comes within the interval after it, and
// waits for it where the stream is quicker than a hand; else a press. A
// bunch is a hold's first repeats only where the told figures can have
// made all its copies by then. Told a repeat slower than a hand, a quicker
// stream (the figures told wrong) shows itself only by copies spread as no
// hand's (below, without the closer pair), and goes on at its own pace.
// Untold, a hold shows itself only by copies no hand makes, allowing for
// the link (kLinkLate, and a stall of kShortestStall to kStall that may
// have held back what came after a silence, bringing it together): two
// copies each alone in a read closer than kCloserThanTaps, or copies a
// hand cannot have tapped kQuickestTap apart however late each came. A
// copy at a first delay a keyboard may have waits up to kTapWait for that,
// so that a held key acts once; where it cannot tell, copies are taps,
// which loses none. A shown hold's figures are learned (KeyboardModel).
// Costs (the README's): told, a tap at the first delay after a press, or
// at the interval after a hold's copy, is a repeat, and a tap off the
// first delay by up to kHoldSlack waits up to the interval and kGapSlack
// (a repeat with another tap that soon); told wrong, a hold
// acts until its copies show themselves no hand's; untold, a repeat
// slower than about 35 ms acts until its stream shows itself, one slower
// than kQuickestTap on every copy; a hold whose press a stall held back
// acts on the copies until its stream shows itself.
//
// What a reader must track:
// - key_: the key in hand; taps_: the times of its latest copies acted on
//   as presses, where a stream may yet show itself;
// - waiting_: the copies held back, the first of which may be a first
//   repeat, until waitEnd_ (waitLength_ after it);
// - hold_: set while a hold goes on: when its first repeat came, how many
//   repeats, its first delay, whether a stall held back its first ones;
// - lastAt_: the key's latest copy;
// - model_: the figures told and shown (KeyboardModel).
// Times are given by the caller, so tests need no clock.

#include <chrono>
#include <optional>
#include <vector>

#include "key_facts.h"
#include "key_reader.h"
#include "keyboard_model.h"
#include "repeat_settings.h"

namespace orv::shell {

class KeyRepeats {
 public:
  using Time = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  // What hands, links and keyboards do (key_facts.h).
  static constexpr Duration kLinkLate = key_facts::kLinkLate;
  // How far the link moves a gap between two copies: one copy's lateness.
  static constexpr Duration kGapSlack = key_facts::kLinkLate;
  // Told a repeat slower than a hand taps, how late a hold's next copy may
  // come after its repeat and still be its repeat: as late as a loaded
  // machine makes one.
  static constexpr Duration kHoldSlack = key_facts::kLinkLateLoaded;
  static constexpr Duration kQuickestTap = key_facts::kQuickestTap;
  static constexpr Duration kStall = key_facts::kLongestStall;
  static constexpr Duration kShortestStall = key_facts::kShortestStall;
  static constexpr Duration kShortestDelay = key_facts::kShortestDelay;
  static constexpr Duration kLongestDelay = key_facts::kLongestDelay;
  // Two copies that came closer than this, each in a read of its own, are
  // no hand's: a hand's taps, each late by up to kLinkLate, come further
  // apart.
  static constexpr Duration kCloserThanTaps = kQuickestTap - kLinkLate;
  // With nothing believed, the longest a copy waits to be told from a
  // first repeat: short enough that a tap is not felt late, long enough for
  // a 30 ms stream to show itself.
  static constexpr Duration kTapWait = std::chrono::milliseconds(150);
  // A believed interval shorter than this can show itself by its stream.
  static constexpr Duration kFasterThanHand = kQuickestTap;

  struct Timed {
    KeyEvent key;
    Time at;  // when it came
    bool operator==(Timed const&) const = default;
  };

  // The system's settings (nullopt: no answer, which keeps what is known).
  void setKnown(std::optional<RepeatSettings> settings) { model_.tell(settings); }
  KeyboardModel const& model() const { return model_; }

  // The events for `count` copies of one key that one read brought at `now`
  // (or reads close together, from `now` to `last`).
  std::vector<Timed> onKey(KeyEvent const& key, int count, Time now, std::optional<Time> last = std::nullopt);
  // What the time settles by `now`, the input having been found empty then:
  // waiting copies no stream followed, the release of a stopped hold.
  std::vector<Timed> expire(Time now);
  // When expire() next settles something; nullopt when nothing waits.
  std::optional<Time> due() const;
  // Forgets the key in hand (keys let go elsewhere): what waited to be
  // told from a first repeat is pressed, a hold is let go.
  std::vector<Timed> letGoAll(Time now);
  // Forgets the key in hand, without events.
  void forget();
  // The key last pressed, whose repeats and release may still come.
  std::optional<KeyEvent> inHand() const { return key_; }

  // Whether copies at these times, from `from` on, can be no hand's taps;
  // `afterAnother`: a copy of the key came before them (two closer than
  // taps come are a hold's only after one: a program may send two; and a
  // silence may have come between, a stall's);
  // `pairs`: two such copies each alone show it.
  static bool noHands(std::vector<Time> const& copies, std::size_t from = 0, bool afterAnother = false,
                      bool pairs = true);
  // How long a copy at a first delay waits for a stream at `interval` to
  // show itself; zero where it is too slow to.
  static Duration showing(Duration interval);

 private:
  struct Hold {
    Time from;  // its first repeat
    int repeats = 0;
    std::optional<Duration> delay;
    bool stalled = false;  // a stall held back its first repeats
    bool byFigures = false;  // told figures began it (not copies no hand made)
    Time since{};            // where its mean gap is counted from, and
    int counted = 0;         // the copies counted since
  };

  void step(Time at, bool together, std::vector<Timed>& out);
  void fresh(Time at, bool together, std::vector<Timed>& out);
  // A hold shown by `copies`, the first `acted` of them acted on as
  // presses already; its first repeat, where known.
  void beginHold(std::vector<Time> const& copies, std::size_t acted, std::optional<std::size_t> firstRepeat,
                 std::vector<Timed>& out);
  void keep(Time pressed);
  void settle(Time now, std::vector<Timed>& out);
  void emit(KeyKind kind, Time at, std::vector<Timed>& out);
  void repeat(Time at, std::vector<Timed>& out);
  // Counts a copy of the hold for its mean gap.
  void count(Time at);
  void letGo(Time before, std::vector<Timed>& out);
  Duration waitFor(Duration gap) const;
  // The interval believed; `firstLate`: a hold's own mean gap taken as if
  // its first copy came that late.
  Duration interval(Duration firstLate = {}) const;
  Time holdEnd() const;

  KeyboardModel model_;
  std::optional<KeyEvent> key_;
  std::vector<Time> taps_;
  std::vector<Time> waiting_;
  Duration waitLength_{};
  Time waitEnd_{};
  std::optional<Hold> hold_;
  std::optional<Time> lastAt_;
  // A copy pressed that may have been a repeat a stall made late, and
  // where the next repeat comes if it was.
  struct Late {
    Time pressed;
    Time next;
    Duration slack;  // how far off it may come
  };
  std::optional<Late> lateRepeat_;
  bool lastTogether_ = false;  // the latest read brought several copies
  int read_ = 1;               // how many the read being judged brought,
  Duration spread_{};          // and how long after the first its last came
  bool afterHold_ = false;     // taps_ starts after a hold of the key
};

}  // namespace orv::shell
