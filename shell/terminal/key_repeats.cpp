#include "key_repeats.h"

#include <algorithm>
#include <limits>

namespace orv::shell {

namespace {

using std::chrono::milliseconds;

KeyRepeats::Duration apart(KeyRepeats::Duration a, KeyRepeats::Duration b) { return a > b ? a - b : b - a; }

milliseconds inMs(KeyRepeats::Duration d) { return std::chrono::round<milliseconds>(d); }

// A gap where a hold's first repeat may come, whatever the keyboard is set to.
bool mayBeFirstDelay(KeyRepeats::Duration gap) {
  return gap >= KeyRepeats::kShortestDelay - KeyRepeats::kGapSlack &&
         gap <= KeyRepeats::kLongestDelay + KeyRepeats::kGapSlack;
}

// Repeats counted before a hold's interval is taken from them, and its
// figures as learned: a link moves each by up to 60 ms.
constexpr int kRepeatsToLearn = 6;
// A hold taken on a guess is learned once its steady run goes on this much
// longer: twice the run a guess needs, as long as one that corrects what is
// told, and longer than any run of taps a hand keeps even.
constexpr int kRepeatsToBeSure = KeyboardModel::kShapeRun;
// Copies passed as presses kept to find a hold's shape in: a run without a
// first gap of its own length needs twice the steady gaps, and a wary one
// twice again.
// How many copies back a hold whose first repeats a stall held back is
// looked for: a longer stall brings its copies together.
constexpr std::size_t kStallSpan = 4;
constexpr std::size_t kPressesKept = 4 * KeyboardModel::kShapeRun + 2;
// The slowest repeat taken from its copies' shape, to guess it or to correct
// what was told: 400 ms, and the little a link's lateness moves a run's
// mean gap. Taps a second apart are as even as any keyboard's copies, and a
// hold that slow acts a few times at most however it is read.
constexpr KeyRepeats::Duration kLongestGuess = milliseconds(420);
// The least a hold's interval is guessed at from its first gap, which a
// link may have all but closed: a guess too short would take the copies a
// stall brings together for too few.
constexpr KeyRepeats::Duration kLeastGuess = milliseconds(50);
// The latest copies of a hold its clock is read from.
constexpr std::size_t kHeldKept = 48;

}  // namespace

bool KeyRepeats::repeatActs(KeyEvent const& key) {
  switch (key.key) {
    case Key::Up:
    case Key::Down:
    case Key::Left:
    case Key::Right:
    case Key::Home:
    case Key::End:
    case Key::PageUp:
    case Key::PageDown: return true;
    case Key::Function: return key.code == 6 || key.code == 7;  // the volume keys
    default: return false;
  }
}

void KeyRepeats::emit(KeyKind kind, Time at, std::vector<Timed>& out) {
  KeyEvent k = *last_;
  k.kind = kind;
  out.push_back({k, at});
}

void KeyRepeats::press(Time at, Duration gap, std::vector<Timed>& out) {
  emit(KeyKind::Press, at, out);
  if (gap == Duration::max()) presses_.clear();
  if (presses_.size() == kPressesKept) presses_.erase(presses_.begin());
  presses_.push_back(at);
  stage_ = Stage::Pressed;
  lastAt_ = at;
  pressedAt_ = at;
  // A gap that may be an interval a link stretched keeps the first delay
  // that came before it.
  if (gap > 2 * kFasterThanHand || gap < kFasterThanHand) {
    maybeFirstBefore_ = maybeFirst_.has_value();
    maybeFirst_ = mayBeFirstDelay(gap) ? std::optional<Duration>(gap) : std::nullopt;
  }
}

void KeyRepeats::repeat(Time at, std::vector<Timed>& out) {
  emit(KeyKind::Repeat, at, out);
  count(at);
}

void KeyRepeats::count(Time at) {
  lastAt_ = at;
  ++repeats_;
  if (held_.size() == kHeldKept) held_.erase(held_.begin());
  held_.push_back({repeats_ - 1, at});
  if (auto const line = clock()) {
    slot_ = std::min(at, line->at(repeats_ - 1));
    fitted_ = line->figures;
  }
}

void KeyRepeats::learnFromHold() {
  // What this keyboard does, as the stream shows it, once a hold: the
  // model keeps the system's where they agree. Taken once all a read
  // brought is counted: copies a stall brought together tell nothing of
  // their pace until the next comes.
  if (stage_ != Stage::Holding || !firstDelay_ || learnt_) return;
  if (repeats_ < 1 + (holdGuessed_ ? kRepeatsToBeSure : kRepeatsToLearn)) return;
  learnt_ = true;
  // A first gap about as long as the interval may as well be the second
  // repeat after a first one passed as a press: it shows no first delay.
  Duration const every = clock() ? clock()->every : (lastAt_ - holdFrom_) / (repeats_ - 1);
  // A first repeat the next came well within an interval of was late: a
  // stall held it back, and its gap is no first delay.
  if (afterFirst_ && *afterFirst_ + kGapSlack < every) return;
  if (apart(*firstDelay_, every) > 2 * kGapSlack || !maybeFirstBefore_)
    model_.learn(RepeatSettings{inMs(*firstDelay_), inMs(every), true}, false, !firstUnshown_);
}

std::optional<KeyRepeats::Clock> KeyRepeats::clock() const {
  // The keyboard makes its copies on a clock; a link only ever delays them,
  // by up to kLinkLate, a stall by much more. The clock lies under all the
  // copies: the figures' interval where a line of it lies within a link's
  // lateness of the earliest copies at both ends of the hold, else the
  // interval between the copies least delayed near each end (the lower
  // hull's corners there), which neither a late copy nor a stall's bunch
  // moves. It is laid under the latest third of them: an interval a little
  // off then moves it by little, where from the hold's start it would
  // add up.
  if (held_.size() < 3) return std::nullopt;
  auto const under = [&](Duration every, int from = std::numeric_limits<int>::min()) {
    Time start = Time::max();
    for (Held const& h : held_)
      if (h.n >= from) start = std::min(start, h.at - every * h.n);
    return Clock{start, every};
  };
  int const first = held_.front().n;
  int const last = held_.back().n;
  int const third = std::max(1, (last - first) / 3);
  auto const near = [&](Clock const& c, int from, int to) {
    Duration least = Duration::max();
    for (Held const& h : held_)
      if (h.n >= from && h.n <= to) least = std::min(least, h.at - c.at(h.n));
    return least <= kLinkLate + milliseconds(10);
  };
  if (guessKnown_) {
    Clock const c = under(guess_);
    if (near(c, first, first + third) && near(c, last - third, last))
      return Clock{under(guess_, last - third).start, c.every, true};
  }
  std::vector<Held> hull;
  auto const above = [](Held const& a, Held const& b, Held const& c) {
    // b lies on or above the line from a to c
    auto const ab = (b.at - a.at).count() * static_cast<long long>(c.n - a.n);
    auto const ac = (c.at - a.at).count() * static_cast<long long>(b.n - a.n);
    return ab >= ac;
  };
  for (Held const& h : held_) {
    while (hull.size() >= 2 && above(hull[hull.size() - 2], hull.back(), h)) hull.pop_back();
    hull.push_back(h);
  }
  Held p = hull.front();
  Held q = hull.back();
  for (Held const& h : hull)
    if (h.n <= first + third) p = h;
  for (auto h = hull.rbegin(); h != hull.rend(); ++h)
    if (h->n >= last - third) q = *h;
  if (q.n <= p.n) return std::nullopt;
  return under((q.at - p.at) / (q.n - p.n), last - third);
}

int KeyRepeats::enough() const {
  // Figures told or learned before hold until the hold is long enough to
  // tell better.
  return guessKnown_ && guess_ < 2 * kGapSlack ? 4 * kRepeatsToLearn : kRepeatsToLearn;
}

KeyRepeats::Duration KeyRepeats::interval() const {
  // Taken from the keyboard's clock under the hold, which a link's moving
  // single copies (and bringing stalled ones together) does not change.
  // A slow one whose copies already disagree with the figures is read
  // from its copies at once.
  auto const line = clock();
  bool const use = line && (repeats_ > enough() || (!line->figures && guess_ > 2 * kGapSlack));
  return std::max<Duration>(use ? line->every : guess_, milliseconds(1));
}

KeyRepeats::Time KeyRepeats::holdEnd() const {
  // The copy before a stall may have come on time and the next one late
  // by a link's lateness and the stall.
  return lastAt_ + std::max(interval(), kFasterThanHand) + kStall + kLinkLate;
}

void KeyRepeats::letGo(Time before, std::vector<Timed>& out) {
  // Let go somewhere before the next repeat would have come: half an
  // interval after the last one.
  emit(KeyKind::Release, std::min(before, lastAt_ + interval() / 2), out);
  // A guess whose hold stopped at the copy that made it showed no hold: a
  // run of taps stops there, a held key goes on.
  if (stage_ == Stage::Holding && holdGuessed_ && repeats_ <= 1) model_.dropGuess();
  stage_ = Stage::Fresh;
  maybeFirst_.reset();
  beforeAt_.reset();
}

void KeyRepeats::beginHold(std::optional<Duration> firstDelay, Duration guess, Time at) {
  stage_ = Stage::Holding;
  // Whether the copy before its first repeat may have been that: the
  // press it began with, or the one before that press.
  if (!firstDelay || !maybeFirst_ || *firstDelay != *maybeFirst_) maybeFirstBefore_ = maybeFirst_.has_value();
  maybeFirst_.reset();
  beforeAt_.reset();
  firstDelay_ = firstDelay;
  afterFirst_.reset();
  if (firstDelay_ && *firstDelay_ < kFasterThanHand) firstDelay_.reset();
  guess_ = guess;
  guessKnown_ = false;
  holdGuessed_ = false;
  paceUnknown_ = false;
  firstUnshown_ = false;
  holdFrom_ = at;
  repeats_ = 0;
  learnt_ = false;
  fitted_ = true;
  held_.clear();
  slot_ = at;
}

bool KeyRepeats::noHands(Time at) const {
  return at - lastAt_ < kFasterThanHand || (beforeAt_ && at - *beforeAt_ < kTapWait);
}

bool KeyRepeats::continuesHold(int copies, Time now) const {
  Duration const i = interval();
  // Each copy is only ever late: a slow repeat never comes well before its
  // interval has passed since the one before was made. Where the figures
  // told or learned put it on time, it is: a stall at the hold's latest
  // copies makes them all late, and the clock read from them then runs
  // ahead of the keyboard's.
  auto const f = model_.sure();
  auto const line = clock();
  bool const onFigures = f && f->repeats && guessKnown_ && fitted_ && !(line && line->figures) && !held_.empty() &&
                         now >= figureSlot(f->interval) + f->interval - kGapSlack;
  if (i > 2 * kGapSlack && now < slot_ + i - kGapSlack && !onFigures) return false;
  // After a silence, a stalled link brings every repeat it held back at
  // once: a lone copy where more were due was pressed after the key was
  // let go. (Copies that come together are no fresh press: they are what
  // a stall held back, at the hold's end too. Escapes read together come
  // apart: the key reader holds the last two back, as the start of a
  // sequence.)
  // A hold taken on a guess is held to it: a lone copy later than the
  // link moves one is a hand's.
  if (holdGuessed_ && copies == 1 && now > lastAt_ + i + kGapSlack) return false;
  // A stall's bunch whose pace nothing told: until the copies after it
  // show one, a copy at a repeat's pace goes on with it, and one slower
  // than a quick repeat is a hand's.
  if (paceUnknown_ && !line) return copies > 1 || now - lastAt_ <= 2 * kGapSlack;
  if (copies == 1 && last_->key != Key::Escape && now - lastAt_ > i + kGapSlack) {
    auto const due = (now - kGapSlack - slot_) / i;
    if (due > 1) return false;
  }
  return true;
}

void KeyRepeats::settle(Time now, std::vector<Timed>& out) {
  while (stage_ == Stage::Waiting && now > waitEnd_) {
    // Nothing showed a hold: the first waiting copy was pressed, and those
    // after it are taken again from there.
    std::vector<Time> const rest(waiting_.begin() + 1, waiting_.end());
    press(waiting_.front(), waitGap_, out);
    for (Time t : rest) step(t, out);
  }
  if (stage_ == Stage::Holding && now > holdEnd()) letGo(now, out);
}

std::vector<KeyRepeats::Timed> KeyRepeats::onKey(KeyEvent const& key, int copies, Time now, Time lookedAt) {
  auto out = take(key, copies, now, lookedAt);
  learnFromHold();
  return out;
}

std::vector<KeyRepeats::Timed> KeyRepeats::take(KeyEvent const& key, int copies, Time now, Time lookedAt) {
  std::vector<Timed> out;
  bool const same = last_ && sameKey(*last_, key);
  // Copies read together came since the input was last found empty, and
  // after the key's last one.
  Time const since = same ? std::max(lookedAt, lastAt_) : now;
  auto const madeAt = [&](int n) { return copies > 1 ? since + (now - since) * n / copies : now; };
  if (same && copies > 0) {
    settle(madeAt(1), out);
    if (stage_ == Stage::Holding) {
      if (continuesHold(copies, now)) {
        Duration const every = interval();
        bool const fitted = fitted_;
        slot_ = std::min(now, slot_ + copies * every);
        for (int n = 1; n <= copies; ++n) repeat(madeAt(n), out);
        spaceBunch(copies, now, every);
        if (copies > 1) fitted_ = fitted;  // a stall's bunch shows nothing of the pace
        return out;
      }
      // A copy where the guessed repeat puts none: taps, not a hold. Once
      // the run went on past the guess by half as long again, no hand's,
      // it is a hold let go and a fresh press.
      if (holdGuessed_ && repeats_ <= KeyboardModel::kShapeRun / 2) model_.contradict();
      letGo(madeAt(1), out);
    } else if (stage_ == Stage::Pressed && copies > 1 &&
               madeAt(1) - lastAt_ <= kLongestDelay + kGapSlack + kStall) {
      // Copies that come together after a press are what a stall held back
      // of its hold, its first repeats among them: no fresh press.
      // Their pace tells nothing of the interval.
      // Where its first repeat came is not known: nothing is learned of it.
      auto const f = model_.sure();
      Time const pressed = lastAt_;
      beginHold(std::nullopt, f && f->repeats ? Duration(f->interval) : kLeastGuess, madeAt(1));
      guessKnown_ = f.has_value();
      for (int n = 1; n <= copies; ++n) repeat(madeAt(n), out);
      // The latest of them was made as early as the stall allows, and no
      // earlier than the figures put it (after the press, or after its
      // first repeat passed as one): the next copy is read from there, not
      // from when the stall let them through.
      Time const earliest =
          f && f->repeats ? pressed + std::min<Duration>(f->delay, f->interval) + f->interval * (copies - 1) : pressed;
      slot_ = std::min(now, std::max(now - kStall, earliest));
      if (f && f->repeats) {
        spaceBunch(copies, now, f->interval);
      } else {
        // Nothing tells their pace: the hold's clock is read from the
        // copies after them.
        held_.clear();
        paceUnknown_ = true;
      }
      fitted_ = true;
      return out;
    }
  }
  for (int n = 1; n <= copies; ++n) one(key, madeAt(n), out);
  return out;
}

KeyRepeats::Time KeyRepeats::figureSlot(Duration every) const {
  // The latest copy's time on a line of the figures' interval laid under
  // all the hold's copies.
  Time start = Time::max();
  for (Held const& h : held_) start = std::min(start, h.at - every * h.n);
  return start + every * (repeats_ - 1);
}

void KeyRepeats::spaceBunch(int copies, Time now, Duration every) {
  // Copies a read brought together were each made an interval before the
  // next at least: the clock is read from that, not from the moment a stall
  // let them through.
  if (copies < 2) return;
  int const last = repeats_ - 1;
  for (Held& h : held_)
    if (h.n > last - copies) h.at = std::min(h.at, now - every * (last - h.n));
  if (auto const line = clock()) slot_ = std::min(now, line->at(last));
}

void KeyRepeats::one(KeyEvent const& key, Time at, std::vector<Timed>& out) {
  if (!last_ || !sameKey(*last_, key)) {
    // Another key: what waited was pressed by hand, and a held key was let
    // go (a terminal repeats only the latest key).
    if (last_ && stage_ == Stage::Waiting) settle(Time::max(), out);
    if (last_ && stage_ == Stage::Holding) letGo(at, out);
    last_ = key;
    moving_ = repeatActs(key);
    stage_ = Stage::Fresh;
  }
  settle(at, out);
  step(at, out);
}

void KeyRepeats::step(Time at, std::vector<Timed>& out) {
  Duration const gap = at - lastAt_;
  switch (stage_) {
    case Stage::Fresh:
      beforeAt_.reset();
      press(at, Duration::max(), out);
      return;
    case Stage::Holding:
      // Only copies read together reach here, after the one that began it.
      slot_ = std::min(at, slot_ + interval());
      repeat(at, out);
      return;
    case Stage::Waiting:
      if (waitInterval_ && *waitInterval_ >= kFasterThanHand && gap >= kFasterThanHand) {
        // A repeat no faster than a hand: a copy where the second one comes
        // shows a hold; one before, and the waiting copy was pressed.
        auto const f = model_.sure();
        bool const onSchedule = f && beforeAt_ && apart(at - *beforeAt_, f->delay + f->interval) <= kGapSlack;
        // The copy is no later after the press than its first delay and
        // interval allow, one copy's lateness aside: taps that came near
        // each spot, each moved the other way, span more.
        bool const inSpan = !waitDelay_ || at - *beforeAt_ <= *waitDelay_ + *waitInterval_ + kGapSlack;
        if ((at - waiting_.front() + kGapSlack >= *waitInterval_ && inSpan) || onSchedule) {
          holdFromWaiting(at, out);
        } else {
          press(waiting_.front(), waitGap_, out);
          afterPress(at - lastAt_, at, out);
        }
        return;
      }
      // Copies no hand makes show a hold; others wait with the first.
      // A repeat quicker than a hand that the figures put here: a link may
      // move its second repeat as far from the first as a quick tap, but
      // its third comes within two intervals and the slack, where a hand's
      // second tap cannot (taps 120 ms apart, moved by 60, span 180 ms at
      // least, two quick intervals and a link's lateness less).
      waiting_.push_back(at);
      if (gap < kFasterThanHand || (waiting_.size() >= 3 && at - waiting_[waiting_.size() - 3] < kTapWait) ||
          (waitFirst_ && at - *beforeAt_ < kTapWait) ||
          (waitInterval_ && waiting_.size() >= 3 && at - waiting_.front() <= 2 * *waitInterval_ + kLinkLate)) {
        waiting_.pop_back();
        holdFromWaiting(at, out);
      } else {
        if (waitInterval_ && waiting_.size() == 2 && at - waiting_.front() <= *waitInterval_ + kGapSlack)
          waitEnd_ = waiting_.front() + 2 * *waitInterval_ + kGapSlack;
        lastAt_ = at;
      }
      return;
    case Stage::Pressed: afterPress(gap, at, out); return;
  }
}

void KeyRepeats::holdFromWaiting(Time at, std::vector<Timed>& out) {
  std::vector<Time> const copies = waiting_;
  Duration const guess =
      waitInterval_ ? *waitInterval_ : std::max((at - copies.front()) / static_cast<long>(copies.size()), kLeastGuess);
  beginHold(waitFirst_ ? *waitFirst_ : waitGap_, guess, copies.front());
  guessKnown_ = waitInterval_.has_value();
  for (Time t : copies) repeat(t, out);
  slot_ = std::min(at, copies.front() + static_cast<long>(copies.size()) * guess);
  repeat(at, out);
}

void KeyRepeats::afterPress(Duration gap, Time at, std::vector<Timed>& out) {
  // Copies no hand makes: a stream, whose first repeat may have been a copy
  // passed as a press. A key that commits, a second copy too close after
  // the first to be a hand's, waits to see the stream go on: a program
  // typing may send it.
  if (noHands(at) && (moving_ || maybeFirst_ || gap >= kFasterThanHand)) {
    auto const f = model_.sure();
    beginHold(maybeFirst_, f && f->repeats ? Duration(f->interval) : std::max(gap, kLeastGuess), at);
    afterFirst_ = gap;
    guessKnown_ = f && f->repeats;
    repeat(at, out);
    return;
  }
  // Where the second repeat of a hold from a copy passed as a press comes:
  // that hold. (A guess is taken no further: a tap where its first repeat
  // would come is acted on at once.)
  // A guessed first delay about as long as its interval shows no first
  // delay (it may be the hold's first interval after a first repeat passed
  // as a press): there a tap's next tap is that second repeat.
  if (auto const f = model_.figures();
      f && f->repeats && !(model_.guessed() && apart(f->delay, f->interval) <= 2 * kGapSlack)) {
    if (auto const k = lateRepeat(*f, at)) {
      // The copies since the press it began with are its first repeats;
      // its clock is read from the copies after them only, as a stall may
      // have moved those by anything up to its length.
      Time const pressed = presses_[presses_.size() - *k];
      // Right after the press, its first repeat shows the first delay
      // where the next came an interval after it, as no tap's would but
      // by chance: a stall's moved it, and a run's first gap may be no
      // first delay at all.
      bool const plain = *k == 2 && apart(at - lastAt_, f->interval) <= kLinkLate;
      beginHold(plain ? lastAt_ - pressed : Duration(f->delay), f->interval, at);
      firstUnshown_ = !plain;
      guessKnown_ = true;
      holdGuessed_ = model_.guessed();
      repeat(at, out);
      slot_ = std::min(at, pressed + f->delay + f->interval * static_cast<long>(*k - 1));
      return;
    }
  }
  if (auto const shown = shape(at)) {
    // Copies at a hand's pace shaped as a hold. Where nothing is told or
    // learned, a guess, until a copy contradicts it; else the run is long
    // enough to correct what was believed, where it plainly disagrees.
    bool const guessed = model_.guess(*shown);
    if (!guessed && (!model_.sure() || !agree(*shown, *model_.sure()))) model_.learn(*shown, true, false);
    beginHold(shown->delay, shown->interval, at);
    firstUnshown_ = true;
    guessKnown_ = true;
    holdGuessed_ = guessed;
    repeat(at, out);
    return;
  }
  auto const f = model_.sure();
  bool const atFirstDelay = f && f->repeats && apart(gap, f->delay) <= kGapSlack;
  if (moving_) {
    // A slower stream, where the figures do not tell it, stays presses:
    // taps by hand come at any pace.
    if (atFirstDelay) {
      beginHold(gap, f->interval, at);
      guessKnown_ = true;
      repeat(at, out);
    } else {
      beforeAt_ = lastAt_;
      press(at, gap, out);
    }
    return;
  }
  // A key that commits waits only where its copy may be a first repeat, or
  // the second: where nothing is told or learned, a copy this soon
  // after one passed as a press where a first repeat may come is that
  // hold's second repeat, or a quick tap a link brought that close; three
  // copies within kTapWait tell which.
  waitFirst_.reset();
  if (!model_.sure() && maybeFirst_ && pressedAt_ == lastAt_ && gap >= kFasterThanHand && gap < kSecondRepeat) {
    waitInterval_.reset();
    waitFirst_ = maybeFirst_;
    waitEnd_ = lastAt_ + kTapWait;
  } else if (gap < kFasterThanHand) {
    waitInterval_.reset();
    waitEnd_ = at + kTapWait;
  } else if (atFirstDelay && model_.delayShown()) {
    waitInterval_ = f->interval;
    waitDelay_ = f->delay;
    waitEnd_ = at + f->interval + kGapSlack;
  } else if (!f && gap <= kLongestDelay + kGapSlack) {
    waitInterval_.reset();
    waitEnd_ = at + kTapWait;
  } else {
    beforeAt_ = lastAt_;
    press(at, gap, out);
    return;
  }
  stage_ = Stage::Waiting;
  waiting_ = {at};
  beforeAt_ = lastAt_;
  lastAt_ = at;
  waitGap_ = gap;
}

std::optional<std::size_t> KeyRepeats::lateRepeat(RepeatSettings const& f, Time at) const {
  // Copies passed as presses since one, each where the hold from it would
  // put a repeat or later by no more than a stall, and this one where the
  // next repeat comes: that hold, its first repeats held back by a stall.
  if (presses_.empty() || presses_.back() != lastAt_) return std::nullopt;
  // A quick repeat's copies a stall held back come close together; a tap
  // a hand's gap after one is a tap.
  if (f.interval < kFasterThanHand && at - lastAt_ >= kFasterThanHand) return std::nullopt;
  // A link only delays: a repeat comes no later after the copy before than
  // an interval and one copy's lateness, a stall aside that would have
  // brought the copies before it late too.
  if (at - lastAt_ > f.interval + kGapSlack) return std::nullopt;
  // A first delay no hold's first repeat showed may be a tap's gap: only
  // copies on its clock as plainly as a link keeps them are its hold, with
  // no stall to explain a copy off it.
  bool const delayShown = model_.delayShown();
  if (!delayShown && apart(at - lastAt_, f.interval) > kLinkLate) return std::nullopt;
  Duration const stall = delayShown ? kStall : Duration{};
  for (std::size_t k = 2; k <= std::min<std::size_t>(kStallSpan, presses_.size()); ++k) {
    std::size_t const from = presses_.size() - k;
    Time const pressed = presses_[from];
    // A copy that came an interval after the one before goes on a hold
    // under way: it is no fresh press whose first repeats were held back.
    if (from > 0 && apart(pressed - presses_[from - 1], f.interval) <= kGapSlack) continue;
    auto const slot = [&](std::size_t j) { return pressed + f.delay + f.interval * static_cast<long>(j - 1); };
    bool held = apart(at - slot(k), Duration{}) <= kGapSlack;
    // A stall brings what it held back at once: copies that each came late
    // on their own would need a stall apiece.
    int late = 0;
    for (std::size_t j = 1; held && j < k; ++j) {
      Time const came = presses_[from + j];
      held = came >= slot(j) - kGapSlack && came <= slot(j) + kGapSlack + stall;
      late += came > slot(j) + kGapSlack;
    }
    if (held && late <= 1) return k;
  }
  return std::nullopt;
}

std::optional<RepeatSettings> KeyRepeats::shape(Time at) const {
  // Copies passed as presses in a row,
  // the latest just now, and this one. A keyboard's copies are made on a
  // clock and each moved by the link only later, never earlier, by up to
  // kGapSlack: a hold's run lies within that band of one steady line. A
  // hand drifts off it, and stops.
  if (presses_.empty() || presses_.back() != lastAt_) return std::nullopt;
  std::vector<Time> copies = presses_;
  copies.push_back(at);
  auto const steady = [&](std::size_t from, int gaps) -> std::optional<Duration> {
    Time const start = copies[from];
    Duration const every = (copies[from + static_cast<std::size_t>(gaps)] - start) / gaps;
    if (every < kFasterThanHand || every > kLongestInterval + kGapSlack) return std::nullopt;
    Duration low = Duration::max();
    Duration high = Duration::min();
    for (int k = 0; k <= gaps; ++k) {
      Duration const off = copies[from + static_cast<std::size_t>(k)] - (start + every * k);
      low = std::min(low, off);
      high = std::max(high, off);
    }
    if (high - low > kGapSlack) return std::nullopt;
    return every;
  };
  int const run = model_.shapeRun();
  // A first gap of its own length, then the steady run.
  if (copies.size() >= static_cast<std::size_t>(run) + 2) {
    std::size_t const from = copies.size() - static_cast<std::size_t>(run) - 2;
    Duration const first = copies[from + 1] - copies[from];
    if (auto const every = steady(from + 1, run);
        every && *every <= kLongestGuess && mayBeFirstDelay(first) && apart(first, *every) > 2 * kGapSlack)
      return RepeatSettings{inMs(first), inMs(*every), true};
  }
  // A run at the interval a hold's stream showed before, from a press on,
  // at another first delay: the one learned was a tap's gap before a hold
  // whose first delay is about its interval. The interval known, a run as
  // long as a guess needs shows it.
  if (auto const known = model_.belief(); known && known->from == KeyboardModel::From::Learned &&
                                          known->figures.repeats && copies.size() >= KeyboardModel::kShapeRun + 2) {
    std::size_t const from = copies.size() - KeyboardModel::kShapeRun - 2;
    Duration const first = copies[from + 1] - copies[from];
    if (auto const every = steady(from, KeyboardModel::kShapeRun + 1);
        every && sameInterval(inMs(*every), known->figures.interval) && apart(first, known->figures.delay) > kGapSlack)
      return RepeatSettings{inMs(first), inMs(*every), true};
  }
  // A first delay as long as the interval: only a run twice as long shows it.
  if (copies.size() >= 2 * static_cast<std::size_t>(run) + 2) {
    std::size_t const from = copies.size() - 2 * static_cast<std::size_t>(run) - 2;
    if (auto const every = steady(from, 2 * run + 1); every && *every <= kLongestGuess)
      return RepeatSettings{inMs(copies[from + 1] - copies[from]), inMs(*every), true};
  }
  return std::nullopt;
}

std::vector<KeyRepeats::Timed> KeyRepeats::expire(Time now) {
  std::vector<Timed> out;
  if (last_) settle(now, out);
  return out;
}

std::optional<KeyRepeats::Time> KeyRepeats::due() const {
  // Settled just after: a copy exactly at the end still counts.
  Duration const tick = milliseconds(1);
  if (!last_) return std::nullopt;
  if (stage_ == Stage::Waiting) return waitEnd_ + tick;
  if (stage_ == Stage::Holding) return holdEnd() + tick;
  return std::nullopt;
}

void KeyRepeats::forget() {
  stage_ = Stage::Fresh;
  maybeFirst_.reset();
  beforeAt_.reset();
  last_.reset();
}

}  // namespace orv::shell
