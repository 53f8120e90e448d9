// Sessions of a simulated player on a simulated keyboard through a
// simulated link, read as the terminal host reads them (no key releases).
// The player is drawn without regard to how copies are read: single taps
// and pauses, steady runs of 2 to 40 taps at 100 ms to 1 s, uneven runs,
// bursts and double letters, holds, taps right after holds; a hand taps
// one key no sooner than 100 ms after the last. The keyboard has any first
// delay from 150 ms to 2.5 s and any interval from 16 ms to 1 s, told
// right, nearly right, wrong or not at all. The link makes each copy late
// by 0 to 60 ms and stalls holds, and taps, for 100 to 400 ms.
// A session fails on any tap lost (taps a stall gave in one read too), on
// a tap later than its frame where the keyboard is told right, and on a
// hold quicker than a hand (under 60 ms a copy) acting more than once,
// twice where the link stalled it, where the figures believed are the
// keyboard's (see faults() for the others, and for a hold whose start a
// stall caught). Its seed and copies are printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "key_input.h"
#include "key_repeats.h"
#include "repeat_settings.h"
#include "told_repeat.h"

namespace orv::shell {
namespace {

using Time = KeyInput::Time;
using std::chrono::milliseconds;

int ms(KeyRepeats::Duration d) { return static_cast<int>(std::chrono::round<milliseconds>(d).count()); }

int const kLinkLate = ms(KeyRepeats::kLinkLate);
int const kQuickestTap = ms(KeyRepeats::kQuickestTap);
int const kFrame = 10;  // the host looks at its input this often

enum class Telling { Right, Nearly, Wrong, None };
char const* nameOf(Telling t) {
  return t == Telling::Right ? "told right" : t == Telling::Nearly ? "told nearly right" : t == Telling::Wrong ? "told wrong" : "not told";
}

struct Copy {
  int made;
  int came = 0;
  int hold = -1;  // the hold it is of; -1: a tap
};

struct Hold {
  std::size_t first;  // its copies
  std::size_t last;
  bool stalled = false;
  bool stalledEarly = false;  // before its stream could show itself
};

class Session {
 public:
  explicit Session(unsigned seed) : seed_(seed), rng_(seed) {
    delay_ = between(150, 2500);
    // Intervals spread evenly over their ratio: as many quick ones as slow.
    interval_ = static_cast<int>(std::lround(std::exp(std::uniform_real_distribution<>(std::log(16.0), std::log(1000.0))(rng_))));
    telling_ = static_cast<Telling>(between(0, 3));
    if (telling_ == Telling::Right) told_ = RepeatSettings{milliseconds(delay_), milliseconds(interval_), true};
    if (telling_ == Telling::Nearly)
      told_ = RepeatSettings{milliseconds(delay_ + between(-50, 50)),
                             milliseconds(std::max(10, interval_ + between(-std::min(50, interval_ / 3), std::min(50, interval_ / 3)))),
                             true};
    if (telling_ == Telling::Wrong) {
      int const delays[] = {250, 500, 660, 1000};
      int const intervals[] = {25, 33, 40, 100};
      told_ = RepeatSettings{milliseconds(delays[between(0, 3)]), milliseconds(intervals[between(0, 3)]), true};
    }
    play();
    deliver();
  }

  // Each press the host made: when it says it came, and the frame it was
  // given in.
  struct Given {
    int at;
    int given;
  };
  std::vector<Given> run() const {
    KeyInput input;
    input.setRepeatSource(toldRepeat(told_));
    std::vector<Given> presses;
    auto take = [&](std::vector<TermEvent> const& events, int now) {
      for (TermEvent const& e : events)
        if (e.type == TermEvent::Type::Key && e.key.kind == KeyKind::Press) presses.push_back({ms(e.at - Time{}), now});
    };
    std::size_t next = 0;
    int const end = copies_.back().came + 3000;
    for (int now = kFrame; now <= end; now += kFrame) {
      while (next < copies_.size() && copies_[next].came <= now) {
        int const came = copies_[next].came;
        std::string bytes;
        for (; next < copies_.size() && copies_[next].came == came; ++next) bytes += "\r";
        take(input.feed(bytes, Time{} + milliseconds(came)), now);
      }
      take(input.expire(Time{} + milliseconds(now)), now);
    }
    return presses;
  }

  Telling telling() const { return telling_; }
  int delay() const { return delay_; }
  int interval() const { return interval_; }
  std::vector<Copy> const& copies() const { return copies_; }
  std::vector<Hold> const& holds() const { return holds_; }

  std::string describe() const {
    std::ostringstream s;
    s << "seed " << seed_ << ": a keyboard at " << delay_ << " ms, then every " << interval_ << " ms, " << nameOf(telling_);
    if (told_) s << " (" << told_->delay.count() << "/" << told_->interval.count() << ")";
    s << "\ncopies (made>came, h: a hold's):";
    for (Copy const& c : copies_) s << " " << (c.hold >= 0 ? "h" : "") << c.made << ">" << c.came;
    return s.str();
  }

 private:
  int between(int low, int high) { return std::uniform_int_distribution<>(low, high)(rng_); }

  void tap(int gap) {
    // After a hold, let go before its next copy, and pressed again a
    // quickest tap after the latest a link could bring that copy (late by
    // its most, the hold's last one on time, and a read apart): sooner,
    // the link makes it the hold's next copy.
    if (!copies_.empty() && copies_.back().hold >= 0)
      gap = std::max(gap, interval_ + ms(KeyRepeats::kGapSlack + KeyRepeats::kLinkLate + KeyRepeats::kQuickestTap));
    now_ += std::max(gap, kQuickestTap);
    copies_.push_back({now_});
  }

  void hold() {
    // Pressed as a tap is, and held at least until its stream can show
    // itself, or seconds: a link may bring its copies as far apart as
    // taps, and a stall may have held back its first repeat, so past that
    // as many gaps as n taps made as early as their lateness allows take
    // longer than n of its own, the last late (for a stream slower than a
    // hand, three).
    tap(between(100, 2000));
    std::size_t const first = copies_.size() - 1;
    int const shows = interval_ < ms(KeyRepeats::kFasterThanHand) ? 2 * kLinkLate / (kQuickestTap - interval_) + 2 : 3;
    int const length = delay_ + interval_ * between(shows, shows + 3) + between(0, 3000);
    for (int at = delay_; at <= length; at += interval_)
      copies_.push_back({copies_[first].made + at, 0, static_cast<int>(holds_.size())});
    copies_[first].hold = static_cast<int>(holds_.size());
    holds_.push_back({first, copies_.size() - 1});
    now_ = copies_.back().made;
    if (between(0, 1) == 0) tap(between(0, 400));  // a tap right after it
  }

  void play() {
    now_ = 1000;
    tap(0);
    for (int n = 0; n < 24; ++n) {
      int const what = between(0, 99);
      if (what < 20) {
        tap(between(100, 2000));
      } else if (what < 28) {
        tap(between(2000, 6000));  // a pause
      } else if (what < 43) {
        // A steady run, as stepping through lines or a game's beat: each
        // gap a hand's 12 ms off the pace.
        int const pace = between(100, 1000);
        tap(between(100, 2000));
        for (int k = between(1, 39); k > 0; --k) tap(pace + between(-12, 12));
      } else if (what < 53) {
        for (int k = between(3, 8); k > 0; --k) tap(between(100, 2000));
      } else if (what < 68) {
        // A burst of quick taps; two of them are a double letter.
        tap(between(100, 2000));
        for (int k = between(1, 5); k > 0; --k) tap(between(100, 200));
      } else {
        hold();
      }
    }
  }

  void deliver() {
    int previous = 0;
    for (Copy& c : copies_) {
      c.came = std::max(previous, c.made + between(0, kLinkLate));
      previous = c.came;
    }
    // Stalls inside holds: what would come meanwhile comes at the stall's
    // end, before the hold's last copy is made (taps after it stay apart).
    for (Hold& h : holds_) {
      for (int k = between(0, 2); k > 0; --k) {
        int const len = between(100, 400);
        int const from = between(copies_[h.first].came, copies_[h.last].made);
        if (from + len > copies_[h.last].made) continue;
        h.stalled = true;
        int const firstRepeat = copies_[h.first].made + delay_;
        // Early: it held back the press, or first repeats before the
        // stream could show itself.
        h.stalledEarly |= from <= firstRepeat + ms(KeyRepeats::showing(milliseconds(interval_))) + kLinkLate &&
                          (from + len >= firstRepeat || from <= copies_[h.first].came);
        for (std::size_t i = h.first; i <= h.last; ++i)
          if (copies_[i].came >= from && copies_[i].came < from + len) copies_[i].came = from + len;
      }
    }
    // Stalls among taps: taps it held back come together at its end.
    for (int k = between(0, 2); k > 0; --k) {
      int const len = between(100, 400);
      Copy const& tapped = copies_[static_cast<std::size_t>(between(0, static_cast<int>(copies_.size()) - 1))];
      int const from = between(tapped.came - len + 1, tapped.came);
      if (std::any_of(copies_.begin(), copies_.end(),
                      [&](Copy const& c) { return c.hold >= 0 && c.came >= from - len && c.came < from + len + len; }))
        continue;
      for (Copy& c : copies_)
        if (c.came >= from && c.came < from + len) c.came = from + len;
    }
    for (std::size_t i = 1; i < copies_.size(); ++i) copies_[i].came = std::max(copies_[i].came, copies_[i - 1].came);
  }

  unsigned seed_;
  std::mt19937 rng_;
  int delay_ = 0;
  int interval_ = 0;
  Telling telling_ = Telling::None;
  std::optional<RepeatSettings> told_;
  std::vector<Copy> copies_;
  std::vector<Hold> holds_;
  int now_ = 0;
};

// What went wrong in a session; empty: nothing.
std::string faults(Session const& s) {
  auto const presses = s.run();
  std::ostringstream what;
  auto const pressAt = [&](int came) {
    return std::find_if(presses.begin(), presses.end(), [&](auto const& p) { return p.at == came; });
  };
  int before = -100000;  // the copy before
  int waitEnd = -100000;  // the latest a tap may wait to
  for (Copy const& c : s.copies()) {
    bool const tapped = c.hold < 0 || s.holds()[static_cast<std::size_t>(c.hold)].first == static_cast<std::size_t>(&c - s.copies().data());
    int const gap = c.came - before;
    before = c.came;
    if (!tapped) continue;
    auto const found = pressAt(c.came);
    if (found == presses.end()) {
      what << "a tap at " << c.came << " lost; ";
      continue;
    }
    if (s.telling() != Telling::Right) continue;
    // Given in its frame; where the told hold's first repeat would come,
    // once that stream could show itself; a tap while it waits may be that
    // stream's next copy, and waits as long.
    if (std::abs(gap - s.delay()) <= ms(KeyRepeats::kGapSlack) || c.came <= waitEnd)
      waitEnd = std::max(waitEnd, c.came + ms(KeyRepeats::showing(milliseconds(s.interval()))));
    if (found->given > std::max(c.came, waitEnd) / kFrame * kFrame + kFrame)
      what << "a tap at " << c.came << " given at " << found->given << "; ";
  }
  // A hold quicker than a hand acts once, twice where the link stalled it
  // or its lateness alone opens silences a stall may have made (a stream
  // slower than kShortestStall less a copy's lateness).
  // Where the figures believed are not the keyboard's (told other ones, or
  // nothing told and the stream slower to show itself than a copy waits),
  // the copies before its stream shows itself may each act: its press, the
  // copies the link's lateness alone brings in one read after the first
  // delay's silence (as taps a stall held back come), and as many as the
  // gaps a stream needs to be no hand's, and one more where it stalled.
  // Where a stall held back its press or first repeats before its stream
  // could show itself, those copies are taps a stall may have held back:
  // its press, as many as a hand taps in the longest stall and a copy's
  // lateness ((400 + 60) / 100 + 1 = 5), and the gaps its stream needs
  // after them to show itself.
  // Those gaps: n gaps of the stream, its first copy on time and its last
  // late, are shorter than n taps made as early as their lateness allows,
  // counted from its second copy, as a stall may have held back its first.
  for (Hold const& h : s.holds()) {
    if (s.interval() >= ms(KeyRepeats::kFasterThanHand)) continue;
    int const from = s.copies()[h.first].came;
    int const to = s.copies()[h.last].came;
    auto const made = std::count_if(presses.begin(), presses.end(), [&](auto const& p) { return p.at >= from && p.at <= to; });
    bool const slowToShow = KeyRepeats::showing(milliseconds(s.interval())) > KeyRepeats::kTapWait;
    bool const believedOther =
        s.telling() == Telling::Nearly || s.telling() == Telling::Wrong || (s.telling() == Telling::None && slowToShow);
    int const gaps = 2 * kLinkLate / (kQuickestTap - s.interval()) + 2;
    int const handsInStall = (ms(KeyRepeats::kStall) + kLinkLate) / kQuickestTap + 1;
    int const jittered = kLinkLate / s.interval();
    bool const jitterStalls = s.interval() + kLinkLate >= ms(KeyRepeats::kShortestStall);
    int const most = h.stalledEarly ? 1 + handsInStall + gaps
                     : believedOther ? 1 + jittered + gaps + h.stalled
                                     : 1 + (h.stalled || jitterStalls);
    if (made > most) what << "a hold from " << from << " made " << made << " presses; ";
  }
  return what.str();
}

TEST(HeldKeySessions, NoTapIsLostAndAHoldQuickerThanAHandActsOnce) {
  int const sessions = ORV_SANITIZED ? 300 : 4000;
  std::vector<unsigned> failed;
  std::string examples;
  for (unsigned seed = 1; seed <= static_cast<unsigned>(sessions); ++seed) {
    Session const s(seed);
    std::string const f = faults(s);
    if (f.empty()) continue;
    failed.push_back(seed);
    if (failed.size() <= 4) examples += "\n" + f + "\n" + s.describe();
  }
  std::string seeds;
  for (unsigned s : failed) seeds += " " + std::to_string(s);
  EXPECT_TRUE(failed.empty()) << failed.size() << " of " << sessions << " sessions failed, seeds" << seeds << examples;
}

}  // namespace
}  // namespace orv::shell
