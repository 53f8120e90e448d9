// Sessions of a simulated player on a simulated keyboard through a
// simulated link, read as the terminal host reads them (no key releases):
// the taps a hand makes (single ones 120 ms to 2 s apart, pauses, steady
// and uneven runs, bursts of quick taps, double letters, taps right after
// holds) and holds of the keyboard (any first delay from 150 ms to 2.5 s,
// any interval from 16 ms to 1 s; its figures told right, nearly right,
// wrong or not at all), each copy late by its own 0 to 60 ms and holds
// stalled for 100 to 400 ms anywhere. Every tap must be acted on (within
// its bound where the figures are told right; one lost a session at most
// where they are not), and every hold within the presses the README
// promises. A failure names its seed and the copies' times.
//
// What no timing can tell is left out of the player: a tap right where the
// keyboard's own next repeat would come, after one at its first delay or
// right after a hold of it, is that hold to any timing; and a hold let go
// before its second repeat (its third, where it repeats quicker than a
// hand: a link moves the second as far as a quick tap) is taps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "key_input.h"
#include "keyboard_model.h"
#include "repeat_settings.h"
#include "told_repeat.h"

namespace orv::shell {
namespace {

using Time = KeyInput::Time;
using std::chrono::milliseconds;

int ms(KeyRepeats::Duration d) { return static_cast<int>(std::chrono::round<milliseconds>(d).count()); }

int const kSlack = ms(KeyRepeats::kGapSlack);
int const kLinkLate = 60;  // each copy late by 0 to this
int const kFrame = 10;     // the host looks at its input this often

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
  bool stalled = false;  // the link stalled inside it
};

class Simulation {
 public:
  explicit Simulation(unsigned seed) : seed_(seed), rng_(seed) {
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
      do {
        told_ = RepeatSettings{milliseconds(delays[between(0, 3)]), milliseconds(intervals[between(0, 3)]), true};
      } while (std::abs(ms(told_->delay) - delay_) <= kSlack && std::abs(ms(told_->interval) - interval_) <= kSlack);
    }
    play();
    deliver();
  }

  // What the host made of the copies: each press, when it was made (as
  // the host dates it) and when it was given.
  struct Given {
    int at;
    int given;
  };
  std::vector<Given> run() const {
    KeyInput input;
    auto const toldNow = told_;
    input.setRepeatSource(toldRepeat(toldNow));
    std::vector<Given> presses;
    auto take = [&](std::vector<TermEvent> const& events, int now) {
      for (TermEvent const& e : events)
        if (e.type == TermEvent::Type::Key && e.key.kind == KeyKind::Press)
          presses.push_back({ms(e.at - Time{}), now});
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
    s << "seed " << seed_ << ": a keyboard at " << delay_ << " ms, then every " << interval_ << " ms, "
      << nameOf(telling_);
    if (told_) s << " (" << told_->delay.count() << "/" << told_->interval.count() << ")";
    s << "\ncopies (made>came, h: a hold's):";
    for (Copy const& c : copies_) s << " " << (c.hold >= 0 ? "h" : "") << c.made << ">" << c.came;
    return s.str();
  }

 private:
  int between(int low, int high) { return std::uniform_int_distribution<>(low, high)(rng_); }

  // The figures a copy may be read by: the keyboard's, and those told.
  struct Shape {
    int delay;
    int interval;
  };
  std::vector<Shape> shapes() const {
    std::vector<Shape> v{{delay_, interval_}};
    if (told_) v.push_back({ms(told_->delay), ms(told_->interval)});
    return v;
  }

  // A tap `gap` after the copy before (the press of a hold, `holdsOn`).
  // What no timing tells apart from a hold by the figures it is read by is
  // moved off: a tap where the next repeat would come after a tap at the
  // first delay, a hold pressed at the first delay whose own first repeat
  // comes there (a stall may have held back the tap's first repeat), one
  // where a hold's next repeat would (or a late one could) come after it,
  // and one where a repeat would come after taps a stall could have held
  // back.
  void tap(int gap, bool holdsOn = false) {
    int const wide = kSlack + kLinkLate;
    for (int tries = 0; tries < 8; ++tries) {
      bool moved = false;
      for (Shape const& f : shapes()) {
        if (!copies_.empty() && copies_.back().hold >= 0) {
          int const early = f.interval - wide - 5;
          int const late = std::max(200, 2 * f.interval + wide + 5);
          if (gap > early && gap < late) {
            gap = early >= 120 && gap < f.interval ? between(120, early) : late + between(0, 300);
            moved = true;
          }
        } else if (copies_.size() >= 2 && std::abs(now_ - copies_[copies_.size() - 2].made - f.delay) <= wide &&
                   gap <= f.interval + wide) {
          gap = f.interval + wide + between(5, 200);
          moved = true;
        } else if (holdsOn && !copies_.empty() && copies_.back().hold < 0 && std::abs(gap - f.delay) <= wide &&
                   std::abs(gap + delay_ - f.delay - f.interval) <= wide) {
          // A hold pressed at the first delay after a tap: its first repeat
          // comes where that tap's second would.
          gap += 2 * wide;
          moved = true;
        } else if (onLateSlot(now_ + gap, f)) {
          gap += 2 * wide + 400;
          moved = true;
        }
      }
      if (!moved) break;
    }
    int const at = now_ + gap;
    copies_.push_back({at});
    now_ = at;
  }

  // Taps since one, each where a hold from it would put a repeat or later
  // by a stall, and one at `at` where its next repeat would come.
  bool onLateSlot(int at, Shape f) const {
    int const wide = kSlack + kLinkLate;
    if (f.interval < ms(KeyRepeats::kFasterThanHand)) return false;  // its copies come closer than taps
    for (std::size_t k = 2; k <= std::min<std::size_t>(4, copies_.size()); ++k) {
      std::size_t const from = copies_.size() - k;
      auto const slot = [&](std::size_t j) { return copies_[from].made + f.delay + f.interval * static_cast<int>(j - 1); };
      bool held = std::abs(at - slot(k)) <= wide;
      for (std::size_t j = 1; held && j < k; ++j) {
        Copy const& c = copies_[from + j];
        held = c.hold < 0 && c.made >= slot(j) - wide && c.made <= slot(j) + wide + 400;
      }
      if (held) return true;
    }
    return false;
  }

  void hold() {
    // A hold starts as a tap does, and is as long as a player holds a key:
    // to its second repeat at least, its third where it repeats quicker
    // than a hand, or seconds.
    tap(between(300, 2000), true);
    std::size_t const first = copies_.size() - 1;
    int const quick = interval_ < ms(KeyRepeats::kFasterThanHand) ? 2 : 1;
    int const length = delay_ + interval_ * between(quick, 3) + between(0, 3000);
    for (int at = delay_; at <= length; at += interval_) copies_.push_back({copies_[first].made + at, 0, static_cast<int>(holds_.size())});
    copies_[first].hold = static_cast<int>(holds_.size());
    holds_.push_back({first, copies_.size() - 1});
    now_ = copies_.back().made;
    if (between(0, 1) == 0) tap(between(120, 500));  // a tap right after it
  }

  void play() {
    now_ = 1000;
    tap(0);
    for (int n = 0; n < 24; ++n) {
      int const what = between(0, 99);
      if (what < 25) {
        tap(between(120, 2000));
      } else if (what < 33) {
        tap(between(2000, 6000));  // a pause
      } else if (what < 45) {
        // A steady run, as stepping through lines: each gap within a tenth
        // of the pace.
        int const pace = between(120, 1000);
        tap(between(300, 2000));
        for (int k = between(2, 5); k > 0; --k) tap(std::max(120, pace + between(-pace / 10, pace / 10)));
      } else if (what < 55) {
        for (int k = between(3, 6); k > 0; --k) tap(between(120, 2000));
      } else if (what < 70) {
        // A burst of quick taps; two of them are a double letter.
        tap(between(300, 2000));
        for (int k = between(1, 5); k > 0; --k) tap(between(120, 200));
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
    // end. Two in one hold are apart: one that began where the other ended
    // would be a single stall longer than a link makes.
    for (Hold& h : holds_) {
      std::optional<std::pair<int, int>> before;
      for (int k = between(0, 2); k > 0; --k) {
        int const len = between(100, 400);
        int const from = between(copies_[h.first].came, copies_[h.last].made);
        if (from + len > copies_[h.last].made) continue;  // the taps after it stay apart
        if (before && from <= before->second && from + len >= before->first) continue;
        before = std::pair(from, from + len);
        h.stalled = true;
        for (std::size_t i = h.first; i <= h.last; ++i)
          if (copies_[i].came >= from && copies_[i].came < from + len) copies_[i].came = from + len;
      }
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

// The most presses a hold may make, as the README states it: once where
// the figures are told right and the link keeps pace (checked apart),
// thirteen where it stalls inside the hold; where they are told nearly,
// wrong or not at all, five for a repeat quicker than a hand, and for a
// slower one thirty-two: its copies are taps at a hand's pace until a run
// of them twice as long as a guess needs shows the hold, and a stall or a
// copy off the figures may end it and start that count again.
int holdBound(Telling telling, int interval) {
  if (telling == Telling::Right) return 13;
  return interval < ms(KeyRepeats::kFasterThanHand) ? 5 : 32;
}

// What went wrong in one session, if anything.
struct Faults {
  bool toldTapLost = false;   // a tap or a hold's press lost, or a tap late, where the figures are told right
  bool secondTapLost = false;  // a second tap lost in the session
  bool toldHoldOver = false;   // a hold acting more than once where told right and the link kept pace
  bool holdOver = false;       // a hold over its bound
  std::string what;
  // Holds of a repeat at a hand's pace (60 to 400 ms) where nothing is told,
  // after one long enough to show it and kept clear of stalls: how many,
  // and the presses they made.
  int laterHolds = 0;
  int laterPresses = 0;
};

// The copies a hold needs to show a repeat at a hand's pace where nothing is
// told: a guess's run, and as long again to be sure of it.
int const kShowingHold = 2 * KeyboardModel::kShapeRun + 2;

Faults play(Simulation const& sim) {
  Faults f;
  auto const presses = sim.run();
  std::ostringstream what;
  int lost = 0;
  int before = -100000;  // the latest a tap before was given by
  int lastCame = -100000;
  for (Copy const& c : sim.copies()) {
    if (c.hold >= 0) {
      lastCame = c.came;
      continue;
    }
    auto const found = std::find_if(presses.begin(), presses.end(), [&](auto const& p) { return p.at == c.came; });
    if (found == presses.end()) {
      what << "a tap at " << c.came << " lost; ";
      f.toldTapLost |= sim.telling() == Telling::Right;
      f.secondTapLost |= ++lost > 1;
    } else if (sim.telling() == Telling::Right) {
      // Acted on when it comes, but where the first repeat would: then once
      // the second repeat could have come.
      int const gap = c.came - lastCame;
      int wait = 0;
      // (A repeat quicker than a hand waits for its third copy.)
      if (std::abs(gap - sim.delay()) <= kSlack)
        wait = (sim.interval() < ms(KeyRepeats::kFasterThanHand) ? 2 : 1) * sim.interval() + kSlack;
      if (gap < ms(KeyRepeats::kSecondRepeat)) wait = std::max(wait, ms(KeyRepeats::kTapWait));
      int const latest = std::max(c.came + wait, before) + kFrame;
      if (found->given > latest) {
        what << "a tap at " << c.came << " given at " << found->given << "; ";
        f.toldTapLost = true;
      }
      before = latest - kFrame;
    }
    lastCame = c.came;
  }
  bool shown = false;
  for (Hold const& h : sim.holds()) {
    int const from = sim.copies()[h.first].came;
    int const to = sim.copies()[h.last].came;
    int const made = static_cast<int>(
        std::count_if(presses.begin(), presses.end(), [&](auto const& p) { return p.at >= from && p.at <= to; }));
    int const copies = static_cast<int>(h.last - h.first + 1);
    if (made == 0) {
      // A hold is a press too.
      what << "a hold from " << from << " made no press; ";
      f.toldTapLost |= sim.telling() == Telling::Right;
      f.secondTapLost |= ++lost > 1;
    }
    if (sim.telling() == Telling::None && sim.interval() >= 60 && sim.interval() <= 400) {
      if (shown && !h.stalled) {
        ++f.laterHolds;
        f.laterPresses += made;
      }
      shown |= copies >= kShowingHold && !h.stalled;
    }
    if (sim.telling() == Telling::Right && !h.stalled && made > 1) {
      what << "a hold from " << from << " made " << made << " presses; ";
      f.toldHoldOver = true;
    } else if (made > std::min(copies, holdBound(sim.telling(), sim.interval()))) {
      what << "a hold from " << from << " made " << made << " presses; ";
      f.holdOver = true;
    }
  }
  f.what = what.str();
  return f;
}

TEST(HeldKeySessions, TapsAreActedOnAndHoldsStayWithinTheirBounds) {
  int const sessions = ORV_SANITIZED ? 300 : 4000;
  struct Kind {
    char const* name;
    bool Faults::*fault;
    // Sessions that may show it, of every ten thousand. None may lose a tap
    // where the figures are told right, nor act on a hold more than once
    // there where the link kept pace, nor act on any hold more than its
    // bound. Where the figures are not told or not the keyboard's, taps at
    // the pace of its repeat look like its copies, and a second tap lost
    // stands at what is measured, so that any rule that loses more fails.
    int perTenThousand;
    std::vector<unsigned> seeds;
    std::vector<std::string> examples;
  };
  Kind kinds[] = {{"a tap lost or late where told right", &Faults::toldTapLost, 0},
                  {"a hold acting twice where told right, no stall", &Faults::toldHoldOver, 0},
                  {"a second tap lost in a session", &Faults::secondTapLost, 8},
                  {"a hold over its bound", &Faults::holdOver, 0}};
  int laterHolds = 0;
  int laterPresses = 0;
  for (int seed = 1; seed <= sessions; ++seed) {
    Simulation const sim(static_cast<unsigned>(seed));
    Faults const f = play(sim);
    laterHolds += f.laterHolds;
    laterPresses += f.laterPresses;
    for (Kind& k : kinds) {
      if (!(f.*k.fault)) continue;
      k.seeds.push_back(static_cast<unsigned>(seed));
      if (k.examples.size() < 4) k.examples.push_back(f.what + "\n" + sim.describe());
    }
  }
  for (Kind const& k : kinds) {
    std::string examples;
    for (auto const& e : k.examples) examples += "\n" + e;
    std::string seeds;
    for (unsigned s : k.seeds) seeds += " " + std::to_string(s);
    EXPECT_LE(k.seeds.size() * 10000, static_cast<std::size_t>(k.perTenThousand * sessions))
        << k.name << ": " << k.seeds.size() << " of " << sessions << " sessions, seeds" << seeds << examples;
    std::printf("%s: %zu of %d sessions%s%s\n", k.name, k.seeds.size(), sessions, seeds.empty() ? "" : ", seeds",
                seeds.c_str());
  }
  // Once a hold showed a repeat at a hand's pace, later holds act once or
  // twice, seldom more (a tap's gap taken for the first delay, a run cut by
  // a tap): a keyboard never learned acts on every copy of every hold.
  ASSERT_GT(laterHolds, 0);
  double const mean = static_cast<double>(laterPresses) / laterHolds;
  EXPECT_LE(mean, 2.0) << "presses of a hold after one that showed the repeat, nothing told";
  std::printf("holds after one that showed a repeat at a hand's pace, nothing told: %d, %.2f presses each\n",
              laterHolds, mean);
}

}  // namespace
}  // namespace orv::shell
