// Sessions of a simulated player on a simulated keyboard through a
// simulated link, read as the terminal host reads them (no key releases),
// with Enter or Escape. Player, keyboard and link are drawn from what is
// known of hands, keyboards and links (key_facts.h), never from the rule:
// taps from the quickest a hand taps on, single, in steady runs, in bursts;
// holds of every length from 0 to 2 s, many let go just after the first
// delay; a tap right after a hold, once the key is let go. The keyboard is
// one players use or any other, told right or not told. The link makes
// each copy late by up to its lateness, a hold's press or first repeat
// as late as a loaded machine makes one, stalls holds and taps, and makes
// a hold's last copy come alone as late as one was measured to come.
//
// The test counts presses: one for each tap, one for each hold. A tap the
// told figures or the link's bounds make a repeat (see Truth) is known not
// to be told from one and may act or not; every other tap acts. A hold told
// right acts once (twice where a stall made a copy late, more where a stall
// held back its press); one not told acts no more often than the README
// says. Its seed and copies are printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "key_facts.h"
#include "key_input.h"
#include "repeat_settings.h"
#include "told_repeat.h"

namespace orv::shell {
namespace {

using Time = KeyInput::Time;
using std::chrono::milliseconds;

int ms(milliseconds d) { return static_cast<int>(d.count()); }

int const kQuickestTap = ms(key_facts::kQuickestTap);
int const kLate = ms(key_facts::kLinkLate);
int const kLateLoaded = ms(key_facts::kLinkLateLoaded);
int const kShortestStall = ms(key_facts::kShortestStall);
int const kLongestStall = ms(key_facts::kLongestStall);
int const kFrame = 10;  // the host looks at its input this often
// How far apart the reads come that bring what a stall let go of.
int const kSpread = ms(key_facts::kStallSpread);
int const kBunch = ms(KeyInput::kBunch);

struct Copy {
  int made;
  int came = 0;
  int hold = -1;       // the hold it is of; -1: a tap
  bool first = true;   // a press by the player: a tap, or a hold's first copy
  bool stalled = false;
};

struct Hold {
  std::size_t first;  // its copies
  std::size_t last;
  int length = 0;
  bool stalled = false;       // a stall made a copy of it late
  bool pressStalled = false;  // ... its press
  int stalls = 0;             // the stalls that held back its copies
};

class Session {
 public:
  explicit Session(unsigned seed) : seed_(seed), rng_(seed) {
    escape_ = between(0, 1) == 1;
    if (between(0, 1) == 0) {
      auto const& k = key_facts::kKeyboards[static_cast<std::size_t>(between(0, static_cast<int>(std::size(key_facts::kKeyboards)) - 1))];
      delay_ = ms(k.delay);
      interval_ = ms(k.interval);
    } else {
      delay_ = between(ms(key_facts::kShortestDelay), ms(key_facts::kLongestDelay));
      // Intervals spread evenly over their ratio: as many quick ones as slow.
      interval_ = static_cast<int>(std::lround(std::exp(std::uniform_real_distribution<>(
          std::log(double(ms(key_facts::kShortestInterval))), std::log(double(ms(key_facts::kLongestInterval))))(rng_))));
    }
    told_ = between(0, 1) == 0;
    play();
    deliver();
  }

  // Each press the host made: when its copy came, and the frame it was
  // given in.
  struct Given {
    int at;
    int given;
  };
  std::vector<Given> run() const {
    KeyInput input;
    input.setRepeatSource(toldRepeat(told_ ? std::optional(RepeatSettings{milliseconds(delay_), milliseconds(interval_), true})
                                           : std::nullopt));
    std::vector<Given> presses;
    auto take = [&](std::vector<TermEvent> const& events, int now) {
      for (TermEvent const& e : events)
        if (e.type == TermEvent::Type::Key && e.key.kind == KeyKind::Press) presses.push_back({ms(std::chrono::round<milliseconds>(e.at - Time{})), now});
    };
    std::string const key = escape_ ? "\x1b" : "\r";
    std::size_t next = 0;
    int const end = copies_.back().came + 3000;
    for (int now = kFrame; now <= end; now += kFrame) {
      while (next < copies_.size() && copies_[next].came <= now) {
        int const came = copies_[next].came;
        std::string bytes;
        for (; next < copies_.size() && copies_[next].came == came; ++next) bytes += key;
        take(input.feed(bytes, Time{} + milliseconds(came)), now);
      }
      take(input.expire(Time{} + milliseconds(now)), now);
    }
    return presses;
  }

  bool told() const { return told_; }
  bool escape() const { return escape_; }
  int delay() const { return delay_; }
  int interval() const { return interval_; }
  std::vector<Copy> const& copies() const { return copies_; }
  // The copies as the host reads them: those that came within a bunch's
  // reach of the one before in one read, at the first's time.
  std::vector<Copy> reads() const {
    std::vector<Copy> r = copies_;
    for (std::size_t n = 1; n < r.size(); ++n)
      if (copies_[n].came - copies_[n - 1].came <= kBunch) r[n].came = r[n - 1].came;
    return r;
  }
  std::vector<Hold> const& holds() const { return holds_; }

  std::string describe() const {
    std::ostringstream s;
    s << "seed " << seed_ << ": " << (escape_ ? "Escape" : "Enter") << " on a keyboard at " << delay_ << " ms, then every "
      << interval_ << " ms, " << (told_ ? "told" : "not told") << "\ncopies (made>came, h: a hold's, +: its press):";
    for (Copy const& c : copies_) s << " " << (c.hold >= 0 ? (c.first ? "+" : "h") : "") << c.made << ">" << c.came;
    return s.str();
  }

 private:
  int between(int low, int high) { return std::uniform_int_distribution<>(low, high)(rng_); }

  void tap(int gap) {
    // A key is pressed again no sooner than a hand can, and after a hold
    // only once it was let go.
    now_ = std::max(now_ + std::max(gap, kQuickestTap), released_ + kQuickestTap);
    copies_.push_back({now_});
  }

  void hold() {
    tap(between(kQuickestTap, 2000));
    std::size_t const first = copies_.size() - 1;
    // Any length up to 2 s, and as often just past the first delay.
    int const length = between(0, 1) == 0 ? between(0, 2000) : delay_ + between(0, 3 * interval_);
    for (int at = delay_; at <= length; at += interval_)
      copies_.push_back({copies_[first].made + at, 0, static_cast<int>(holds_.size()), false});
    copies_[first].hold = static_cast<int>(holds_.size());
    holds_.push_back({first, copies_.size() - 1, length});
    released_ = copies_[first].made + length;
    if (between(0, 1) == 0) tap(between(0, 400));  // a tap right after it
  }

  void play() {
    now_ = 1000;
    tap(0);
    for (int n = 0; n < 24; ++n) {
      int const what = between(0, 99);
      if (what < 20) {
        tap(between(kQuickestTap, 2000));
      } else if (what < 28) {
        tap(between(2000, 6000));  // a pause
      } else if (what < 43) {
        // A steady run, as stepping through lines or a game's beat: each
        // gap a hand's 12 ms off the pace.
        int const pace = between(kQuickestTap, 1000);
        tap(between(kQuickestTap, 2000));
        for (int k = between(1, 39); k > 0; --k) tap(pace + between(-12, 12));
      } else if (what < 53) {
        for (int k = between(3, 8); k > 0; --k) tap(between(kQuickestTap, 2000));
      } else if (what < 68) {
        // A burst of quick taps; two of them are a double letter.
        tap(between(kQuickestTap, 2000));
        for (int k = between(1, 5); k > 0; --k) tap(between(kQuickestTap, 200));
      } else {
        hold();
      }
    }
  }

  // A stall from `from` for `len`: what would come meanwhile comes at its
  // end, in one read or, as the sender writes each copy on its own, in
  // reads a few ms apart.
  // Whether it held any back.
  bool stall(int from, int len, std::size_t a, std::size_t b) {
    bool const spread = between(0, 1) == 0;
    int end = from + len;
    bool held = false;
    for (std::size_t i = a; i <= b; ++i)
      if (copies_[i].came >= from && copies_[i].came < from + len) {
        copies_[i].came = end;
        copies_[i].stalled = true;
        held = true;
        if (spread) end += between(0, kSpread);
      }
    return held;
  }

  void deliver() {
    int previous = 0;
    for (Copy& c : copies_) {
      c.came = std::max(previous, c.made + between(0, kLate));
      previous = c.came;
    }
    // A loaded machine runs the sender late now and then: a hold's press,
    // or its first repeat alone, as late as it makes a copy (key_facts.h).
    // (Short of a tap after the hold, as below.)
    for (Hold const& h : holds_) {
      int const after = h.last + 1 < copies_.size() ? copies_[h.last + 1].came : 1 << 30;
      auto const late = [&](std::size_t n) {
        int const came = copies_[n].made + between(kLate, kLateLoaded);
        if (came + kBunch >= after) return;
        copies_[n].came = came;
        // (One the next may catch up with, read with it, was held back as
        // a stall holds.)
        copies_[n].stalled = n > h.first && n < h.last && came + kBunch >= copies_[n + 1].made;
      };
      if (between(0, 3) == 0) late(h.first);
      if (h.last > h.first && between(0, 3) == 0) late(h.first + 1);
    }
    for (std::size_t i = 1; i < copies_.size(); ++i) copies_[i].came = std::max(copies_[i].came, copies_[i - 1].came);
    // Stalls in holds, from just before the press to just after the hold's
    // last copy, which then comes alone and late (as a terminal or X server
    // not run when that copy was due sends it: measured, key_facts.h). One
    // that would bring a tap after the hold with it is not drawn: a tap read
    // with a hold's copies is no tap (and the count of a hold's presses
    // would take it in).
    for (Hold& h : holds_) {
      int const after = h.last + 1 < copies_.size() ? copies_[h.last + 1].came : 1 << 30;
      for (int k = between(0, 2); k > 0; --k) {
        int const len = between(kShortestStall, kLongestStall);
        int const from = between(copies_[h.first].came - len / 2, copies_[h.last].came);
        if (from + len + kSpread * static_cast<int>(h.last - h.first + 1) + kBunch >= after) continue;
        // One stall at a time: two in a row would be one longer than any.
        if (std::any_of(copies_.begin() + static_cast<long>(h.first), copies_.begin() + static_cast<long>(h.last) + 1,
                        [&](Copy const& c) { return c.stalled && c.came >= from - kLongestStall && c.came <= from + len + kLongestStall; }))
          continue;
        h.stalls += stall(from, len, h.first, h.last);
      }
      // Its last copy alone as late as one came (the sender not run when it
      // was due), again short of a tap after it.
      if (h.last > h.first && between(0, 3) == 0) {
        Copy& c = copies_[h.last];
        int const came = c.made + between(kLate, ms(key_facts::kLoneLate));
        if (came > c.came && came + kBunch < after) {
          c.came = came;
          c.stalled = true;
        }
      }
      for (std::size_t i = h.first; i <= h.last; ++i) h.stalled |= copies_[i].stalled;
      h.pressStalled = copies_[h.first].stalled;
    }
    // Stalls among taps, away from holds: taps it held back come together
    // at its end.
    for (int k = between(0, 2); k > 0; --k) {
      int const len = between(kShortestStall, kLongestStall);
      Copy const& tapped = copies_[static_cast<std::size_t>(between(0, static_cast<int>(copies_.size()) - 1))];
      int const from = between(tapped.came - len + 1, tapped.came);
      // (Nor beside another: two in a row would be one longer than any.)
      if (std::any_of(copies_.begin(), copies_.end(), [&](Copy const& c) {
            return (c.hold >= 0 && c.came >= from - len && c.came < from + len + len) ||
                   (c.stalled && c.came >= from - kLongestStall && c.came <= from + len + kLongestStall);
          }))
        continue;
      stall(from, len, 0, copies_.size() - 1);
    }
    for (std::size_t i = 1; i < copies_.size(); ++i) copies_[i].came = std::max(copies_[i].came, copies_[i - 1].came);
  }

  unsigned seed_;
  std::mt19937 rng_;
  bool escape_ = false;
  int delay_ = 0;
  int interval_ = 0;
  bool told_ = false;
  std::vector<Copy> copies_;
  std::vector<Hold> holds_;
  int now_ = 0;
  int released_ = -100000;
};

// Untold, which holds' presses no reading can tell from a repeat (the
// hold is then not counted), by the
// told figures and the link's bounds alone: a copy where the told figures
// put a repeat (the first delay after a press, the interval after a
// repeat, each give or take a copy's lateness, or a stall's bunch from
// then on; the interval after a copy alone a stall may have made late);
// a copy where the keyboard's next repeat would come, after a hold's; two
// copies each alone in a read and closer than two taps can come (the one
// before late by more than the link's lateness: a stall), the second, and,
// where nothing is told and so the first may have been a first repeat that
// waited, the first.
std::vector<bool> repeatsByTruth(Session const& s) {
  auto const copies = s.reads();
  std::vector<bool> repeat(copies.size(), false);
  int const d = s.delay();
  int const i = s.interval();
  int readGap = 0;  // the gap before the first copy of the latest read
  std::optional<int> lateNext;  // after a copy maybe a late repeat: where the next comes
  for (std::size_t n = 0; n < copies.size(); ++n) {
    Copy const& c = copies[n];
    if (n == 0) continue;
    int const gap = c.came - copies[n - 1].came;
    bool const together = gap == 0 || (n + 1 < copies.size() && copies[n + 1].came == c.came);
    if (gap > 0) readGap = gap;
    bool const prevAlone = copies[n - 1].came != (n >= 2 ? copies[n - 2].came : -1) && gap > 0;
    bool const nextAlone = n + 1 >= copies.size() || copies[n + 1].came != c.came;
    bool const closer = prevAlone && nextAlone && gap < kQuickestTap - kLate;
    if (closer && !s.told() && copies[n - 1].first) repeat[n - 1] = true;
    // A hold's press a stall made late, closer to its first repeat than a
    // first delay can be: not told, one more copy of its stream.
    if (!s.told() && !c.first && copies[n - 1].first && copies[n - 1].stalled &&
        gap < ms(key_facts::kShortestDelay) - kLate)
      repeat[n - 1] = true;
    std::optional<int> const late = std::exchange(lateNext, std::nullopt);
    // Not told, a hold's copies are its repeats; told, each copy is where
    // the figures put it, whoever made it, and a stream quicker than a hand
    // shows itself besides.
    if (!c.first && !s.told()) {
      repeat[n] = true;
      continue;
    }
    bool const afterRepeat = repeat[n - 1];
    // A stream quicker than a hand may have shown itself: the copy after
    // its latest may be its next.
    bool const afterStream = c.first && s.told() && i < kQuickestTap && !copies[n - 1].first;
    bool r = closer;
    // Where the next repeat comes: told, or, not told, where a stream
    // quicker than a hand may.
    int const next = s.told() ? i : kQuickestTap;
    bool const afterBunch = n >= 2 && copies[n - 1].came == copies[n - 2].came;
    bool const early = gap + kLate < next && gap >= kQuickestTap - kLate && !afterBunch;
    if (afterRepeat || afterStream)
      r |= (gap <= next + (s.told() && i >= kQuickestTap ? kLateLoaded : kLate) && !early) || (together && gap <= next + kLongestStall + kLate);
    if (!afterRepeat && s.told()) {
      r |= std::abs(gap - d) <= kLate || (together && readGap + kLate >= d && readGap <= d + kLongestStall + kLate);
      r |= late && (std::abs(c.came - *late) <= kLate || (together && c.came + kLate >= *late && c.came <= *late + kLongestStall + kLate));
    }
    // A copy alone after a repeat, later than the told interval by up to a
    // stall: the next one where the hold's next repeat comes goes on with it.
    if (s.told() && afterRepeat && !r && !together && !early && gap <= i + kLongestStall + kLate)
      lateNext = copies[n - 1].came + 2 * i;
    repeat[n] = r;
  }
  return repeat;
}

// Told, the copies alone that came after a copy alone off the first delay
// by more than a copy's lateness but no more than a loaded machine's: a
// hold's first repeat, its press or itself that late, or a tap; the next
// copy decides, and where the told stream is quicker than a hand, the copy
// waits for it.
std::vector<bool> nearFirstDelay(Session const& s) {
  auto const copies = s.reads();
  std::vector<bool> near(copies.size(), false);
  if (!s.told()) return near;
  for (std::size_t n = 1; n < copies.size(); ++n) {
    bool const alone = copies[n].came != copies[n - 1].came && (n + 1 == copies.size() || copies[n + 1].came != copies[n].came);
    bool const prevAlone = n < 2 || copies[n - 1].came != copies[n - 2].came;
    int const off = std::abs(copies[n].came - copies[n - 1].came - s.delay());
    near[n] = alone && prevAlone && off > kLate && off <= kLateLoaded;
  }
  return near;
}

// The copies the stated rule reads as repeats, as the README says, and no
// more; every other tap acts. Told, a copy where the told figures put a
// repeat: the first delay after a copy read alone (one that may be a
// repeat may have been pressed: either reading), the interval after a
// repeat (each give or take a copy's lateness, a loaded machine's where
// the interval is one a hand could tap), a stall's bunch from there whose
// copies can all have been made by when its last came, and, after a copy alone
// a stall may have made late, where the hold's next repeat comes. Not
// told, a hold's copies, two copies each alone closer than two taps can
// come after a copy before them, and a tap within a hand's quickest tap
// and a lateness after a repeat.
// `shown`: a told stream quicker than a hand counts as shown by its
// copies (for the taps after it) and a copy that may be a repeat may have
// been pressed; without, each hold copy is judged where it came, one
// reading only (for the bound on a hold's presses).
std::vector<bool> tapsReadAsRepeats(Session const& s, bool shown) {
  auto const copies = s.reads();
  std::vector<bool> repeat(copies.size(), false);
  int const d = s.delay();
  int const i = s.interval();
  int const slack = i >= kQuickestTap ? kLateLoaded : kLate;
  std::optional<int> lateNext;
  bool prevAlone = true;  // the read before this one brought one copy
  auto const near = nearFirstDelay(s);
  std::vector<bool> atDelay(copies.size(), false);  // a copy where the first delay puts a repeat
  std::vector<bool> nearHere(copies.size(), false);  // ... off it, after a copy that may be a press
  for (std::size_t n = 1; n < copies.size(); ++n) {
    Copy const& c = copies[n];
    int const gap = c.came - copies[n - 1].came;
    if (gap == 0) {  // a read's copies are judged with its first
      repeat[n] = repeat[n - 1];
      continue;
    }
    int k = 1;  // copies in this read
    while (n + k < copies.size() && copies[n + k].came == c.came) ++k;
    bool const alone = k == 1;
    // How long after its first the read's last copy came (reads close
    // together are one).
    int const spread = s.copies()[n + static_cast<std::size_t>(k) - 1].came - c.came;
    bool r = false;
    bool const closer = n >= 2 && prevAlone && alone && gap < kQuickestTap - kLate;
    // (A copy alone later than a lateness after a repeat is pressed.)
    bool const lateAlone = repeat[n - 1] && alone && gap > i + slack;
    // A tap sooner than a hand's quickest after a hold's copy a stall made
    // late: the stream's next, by its time.
    // (The read's copies are one to the host, whichever the stall made late.)
    bool stalledRead = false;
    for (std::size_t m = n; m-- > 0 && copies[m].came == copies[n - 1].came;) stalledRead |= copies[m].stalled;
    // (Or, told, at the interval after it, within a lateness.)
    bool const afterLate = c.first && copies[n - 1].hold >= 0 && stalledRead &&
                           (gap < kQuickestTap || (s.told() && gap <= i + kLate));
    // After a copy off the first delay by a loaded machine's lateness, the
    // next within the interval after it (a stall's bunch from there) makes
    // both a hold's first repeats, where the stream is quicker than a hand;
    // one at the interval after it (give or take that lateness) goes on
    // with it, where it is slower.
    bool nextOfNear = false;
    // (A stall that holds the next back past the wait the copy acts at;
    // its bunch goes on with the hold.)
    if (nearHere[n - 1]) {
      nextOfNear = i < kQuickestTap ? gap <= i + kLate || (!alone && gap <= i + kLongestStall + kLate)
                                    : std::abs(gap - i) <= kLateLoaded ||
                                          (!alone && gap + spread + kLateLoaded >= i && gap <= i + kLongestStall + kLate);
      if (nextOfNear && i < kQuickestTap && gap <= i + kLate) repeat[n - 1] = true;
    }
    if (s.told() && i < kQuickestTap && (closer || (shown && ((!c.first && !lateAlone && (repeat[n - 1] || gap < kQuickestTap)) || afterLate)))) {
      // Told a stream quicker than a hand, it shows itself as untold: two
      // copies closer than taps come, and a hold's copies sooner than a
      // hand's quickest after the one before, or after a repeat.
      r = true;
    } else if (!s.told()) {
      if (closer && copies[n - 1].first) repeat[n - 1] = true;
      r = !c.first || closer ||
          (repeat[n - 1] && (gap <= kQuickestTap + kLate || (!alone && gap <= kQuickestTap + kLongestStall + kLate)));
    } else {
      // A copy that may be a repeat may have been pressed: where either
      // reading puts a repeat, one may stand (only for the taps: a hold's
      // bound takes the fewest).
      bool const mayBePress = prevAlone && (!repeat[n - 1] || shown);
      bool late = false;  // a copy alone a stall may have made late
      if (repeat[n - 1]) {
        // (A hold's first repeat may come as late as a loaded machine
        // makes a copy, and the next on time.)
        bool const early = prevAlone && gap + (atDelay[n - 1] ? std::max(slack, kLateLoaded) : slack) < i;
        bool const fits = !prevAlone || copies[n - 1].came - slack + k * i <= c.came + spread;
        r = !early && (gap <= i + slack || (!alone && fits && gap <= i + kLongestStall + kLate));
        late = !r && alone && !early && gap <= i + kLongestStall + kLate;
      }
      r |= nextOfNear;
      if (mayBePress) {
        atDelay[n] = std::abs(gap - d) <= kLate ||
                     (!alone && gap + spread + kLate >= d + (k - 1) * i && gap <= d + kLongestStall + kLate);
        r |= atDelay[n];
        r |= lateNext && (std::abs(c.came - *lateNext) <= kLate ||
                          (!alone && c.came + spread + kLate >= *lateNext && c.came <= *lateNext + kLongestStall + kLate));
      }
      nearHere[n] = near[n] && mayBePress && !r;
      if (late) {
        lateNext = copies[n - 1].came + 2 * i;
        repeat[n] = r;
        prevAlone = alone;
        continue;
      }
    }
    lateNext.reset();
    repeat[n] = r;
    prevAlone = alone;
  }
  return repeat;
}

struct Tally {
  int taps = 0;
  int unclear = 0;  // taps no reading can tell from a repeat
  int lost = 0;     // taps that did not act
  int holds = 0;
  int more = 0;  // holds told right that acted more than once
};

// What went wrong in a session; empty: nothing.
std::string faults(Session const& s, Tally& tally) {
  auto const presses = s.run();
  auto const readAsRepeat = tapsReadAsRepeats(s, true);
  auto const atRepeats = tapsReadAsRepeats(s, false);
  std::ostringstream what;
  auto const copies = s.reads();
  auto const within = [&](int from, int to) {
    return static_cast<int>(std::count_if(presses.begin(), presses.end(), [&](auto const& p) { return p.at >= from && p.at <= to; }));
  };
  // Holds: the presses made while one was coming in.
  int inHolds = 0;
  int const l = kLate;
  int const q = kQuickestTap;
  int const i = s.interval();
  for (Hold const& h : s.holds()) {
    int const from = copies[h.first].came;
    int const to = copies[h.last].came;
    int const made = within(from, to);
    inHolds += made;
    int const n = static_cast<int>(h.last - h.first + 1);
    ++tally.holds;
    // Told, its press may be a repeat by either reading: where the figures
    // put one, or as the next copy of a stream before it that showed itself
    // quicker than a hand (a hold let go and pressed again at once).
    bool const unclear = s.told() ? atRepeats[h.first] || readAsRepeat[h.first] : repeatsByTruth(s)[h.first];
    if (!unclear && made < 1) what << "a hold from " << from << " lost; ";
    // Its press taken for a repeat, its copies may each be a press.
    if (unclear) continue;
    if (n == 1) {
      if (made > 1) what << "a hold from " << from << " of one copy made " << made << " presses; ";
      continue;
    }
    // The copies a hand might have tapped in the longest stall, and those
    // a repeat quicker than a hand then needs to be no hand's taps.
    int const inStall = (kLongestStall + l) / q + 1;
    int const toShow = i < q ? (2 * l + q - i - 1) / (q - i) + 1 : n;
    int most = 1;
    if (s.told()) {
      // A stall that held back its press or first repeat hides them; one
      // later makes a copy late, which may act.
      bool const early = h.pressStalled || copies[h.first + 1].stalled;
      int pressed = 0;  // its copies where the figures put no repeat
      for (std::size_t k = h.first + 1; k <= h.last; ++k) pressed += !atRepeats[k];
      most = early ? std::min(n, 1 + inStall + toShow) : 1 + pressed;
    } else {
      // Not told: its press and first repeat, and those its stream needs
      // to show itself; a stall at its press, the taps it may hide too.
      // (As often for each stall.)
      int const stalls = std::max(h.stalls, h.stalled ? 1 : 0);
      most = std::min(n, 2 + (i < q ? toShow : n) + stalls * inStall);
    }
    tally.more += s.told() && made > 1;
    if (made > most) {
      what << "a hold from " << from << " made " << made << " presses (at most " << most << "):";
      for (auto const& p : presses)
        if (p.at >= from && p.at <= to) what << " " << p.at;
      what << "; ";
    }
  }
  // Taps: the presses made outside holds.
  int taps = 0;
  int unclear = 0;
  for (std::size_t n = 0; n < copies.size(); ++n) {
    if (copies[n].hold >= 0) continue;
    ++taps;
    unclear += readAsRepeat[n];
  }
  tally.taps += taps;
  tally.unclear += unclear;
  int const tapped = static_cast<int>(presses.size()) - inHolds;
  tally.lost += std::max(0, taps - tapped);
  if (tapped < taps - unclear || tapped > taps) {
    what << tapped << " presses for " << taps << " taps (" << unclear << " of them where a repeat may be; ?: those):";
    for (std::size_t n = 0; n < copies.size(); ++n)
      if (copies[n].hold < 0)
        what << " " << (readAsRepeat[n] ? "?" : "") << copies[n].came << (within(copies[n].came, copies[n].came) > 0 ? "" : " lost");
    what << "; presses:";
    for (auto const& p : presses) what << " " << p.at;
    what << "; ";
  }
  // Told, a tap is given in the frame it came in (Escape once the wait
  // for the rest of a sequence is over).
  if (s.told()) {
    int late = 0;
    int const wait = (s.escape() ? ms(KeyInput::kEscapeWait) : 0) + kBunch + 1;
    // (A copy off the first delay by a loaded machine's lateness waits for
    // the next of a stream quicker than a hand.)
    auto const near = nearFirstDelay(s);
    for (auto const& p : presses) {
      bool const ofAHold = std::any_of(s.holds().begin(), s.holds().end(), [&](Hold const& h) {
        return p.at >= copies[h.first].came && p.at <= copies[h.last].came;
      });
      // (Waiting from the last copy read with it.)
      int last = p.at;
      for (std::size_t n = 0; n < copies.size(); ++n)
        if (copies[n].came == p.at) last = std::max(last, s.copies()[n].came);
      bool nearDelay = false;
      for (std::size_t n = 0; n < copies.size(); ++n) nearDelay |= copies[n].came == p.at && near[n];
      int const waits = wait + (nearDelay && i < q ? i + l : 0);
      if (!ofAHold && p.given > (last + waits) / kFrame * kFrame + kFrame) {
        ++late;
        what << "a tap at " << p.at << " given at " << p.given << "; ";
      }
    }
    if (late > 0) what << late << " taps given after their frame; ";
  }
  return what.str();
}

TEST(HeldKeySessions, EveryTapActsAndEveryHoldOnceOrWithinItsBound) {
  // ORV_HELD_KEY_SESSIONS=N plays N sessions (the count here fits the
  // suite's time).
  char const* many = std::getenv("ORV_HELD_KEY_SESSIONS");
  int const sessions = many ? std::atoi(many) : ORV_SANITIZED ? 300 : 4000;
  std::vector<unsigned> failed;
  std::string examples;
  Tally tally;
  // ORV_HELD_KEY_SEED=N replays one session.
  unsigned first = 1;
  unsigned last = static_cast<unsigned>(sessions);
  if (char const* one = std::getenv("ORV_HELD_KEY_SEED")) first = last = static_cast<unsigned>(std::strtoul(one, nullptr, 10));
  for (unsigned seed = first; seed <= last; ++seed) {
    Session const s(seed);
    std::string const f = faults(s, tally);
    if (f.empty()) continue;
    failed.push_back(seed);
    if (failed.size() <= 4 || first == last) examples += "\n" + f + "\n" + s.describe();
  }
  std::string seeds;
  for (unsigned s : failed) seeds += " " + std::to_string(s);
  EXPECT_TRUE(failed.empty()) << failed.size() << " of " << sessions << " sessions failed, seeds" << seeds << examples;
  std::cout << tally.taps << " taps (" << tally.unclear << " where a repeat may be, " << tally.lost << " not acted on), "
            << tally.holds << " holds (" << tally.more << " told that acted more than once)\n";
}

}  // namespace
}  // namespace orv::shell
