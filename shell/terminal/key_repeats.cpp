#include "key_repeats.h"

#include <algorithm>

namespace orv::shell {

namespace {

using std::chrono::milliseconds;

KeyRepeats::Duration apart(KeyRepeats::Duration a, KeyRepeats::Duration b) { return a > b ? a - b : b - a; }
KeyRepeats::Duration apart(KeyRepeats::Time a, KeyRepeats::Time b) { return a > b ? a - b : b - a; }

// Copies acted on as presses kept to find a stream in: enough for one at
// 80 ms a copy to show itself, and for a stall's bunch besides (as many as
// a hand taps in the longest stall), which would push out the copies
// before it.
constexpr std::size_t kTapsKept =
    8 + static_cast<std::size_t>((KeyRepeats::kStall + KeyRepeats::kLinkLate) / KeyRepeats::kQuickestTap) + 1;
// A hold teaches its figures once its mean gap is that of this many: a
// stall's bunch moves it by little then.
constexpr int kRepeatsToLearn = 8;

}  // namespace

bool KeyRepeats::noHands(std::vector<Time> const& copies, std::size_t from, bool afterAnother, bool pairs) {
  // Each copy was made no later than it came, and no more than a link's
  // lateness before, unless a stall held it back: a read after a silence
  // of kShortestStall or more may bring copies made as early as a stall
  // and a lateness before, though not before the stall's silence began;
  // so may a lone copy just after such a read or a bunch (a hold's last,
  // its sender not run when it was due). What a stall lets go of over reads
  // a few ms apart comes here as one (KeyInput gathers them), so several
  // copies in one read just after are none of its.
  // Taps are kQuickestTap apart at least. Made each as early as that
  // allows, one that cannot be is no hand's; from the third copy on, as a
  // program typing may send two at once. Copies before `from` were judged
  // already, on what came before them.
  if (copies.empty()) return false;
  Time made = copies.front() - kStall - kLinkLate;
  // Of the reads so far: the latest before this one and the one before it
  // (unknown for the first), whether the latest came after a silence, and
  // whether it brought several copies.
  std::optional<Time> before;
  std::optional<Time> earlier;
  bool beforeStalled = false;
  bool bunch = false;
  // Whether the copy before may have come alone and late (a hold's last):
  // it came later after the one before it than a stream quicker than a
  // hand brings one, and was made as early as its own lateness allows, not
  // later for the taps before it.
  bool lateBefore = false;
  for (std::size_t i = 1; i < copies.size(); ++i) {
    if (copies[i] != copies[i - 1]) {
      bunch = i >= 2 && copies[i - 1] == copies[i - 2];
      // (The first after another copy of the key: after a silence maybe.)
      beforeStalled = before ? copies[i - 1] - *before >= kShortestStall : afterAnother;
      earlier = before;
      before = copies[i - 1];
    }
    Time earliest = copies[i] - kLinkLate;
    // Where the silence began that held back what this read brings.
    std::optional<Time> silent;
    bool held = !before || copies[i] - *before >= kShortestStall;
    if (held) {
      silent = before;
    } else if ((beforeStalled || bunch) && copies[i] != copies[i - 1] &&
               (i + 1 == copies.size() || copies[i + 1] != copies[i])) {
      held = true;
      silent = earlier;
    }
    if (held) {
      earliest = copies[i] - kStall - kLinkLate;
      if (silent) earliest = std::max(earliest, *silent - kLinkLate);
    }
    bool const late = earliest > made + kQuickestTap && copies[i] - copies[i - 1] >= kQuickestTap + kLinkLate;
    made = std::max(made + kQuickestTap, earliest);
    // (Without pairs, not where only such a copy before stands in the way:
    // this may be a tap after it.)
    if (made > copies[i] && i >= std::max<std::size_t>(from, 2) && (pairs || !lateBefore)) return true;
    lateBefore = late;
    // Two copies each alone in its read, closer than taps come, after a
    // copy before them (a hold's press; a program typing may send two).
    bool const first = i == 1 && !afterAnother;
    if (pairs && i >= std::max<std::size_t>(from, 1) && !first && copies[i] != copies[i - 1] &&
        (i < 2 || copies[i - 1] != copies[i - 2]) && copies[i] - copies[i - 1] < kCloserThanTaps)
      return true;
  }
  return false;
}

KeyRepeats::Duration KeyRepeats::showing(Duration interval) {
  if (interval <= Duration{} || interval >= kFasterThanHand) return Duration{};
  // n gaps of the stream, its first copy on time and its last late, are
  // shorter than n taps made as early as their lateness allows; counted
  // from the stream's second copy, as a stall may have held back its
  // first, which then shows nothing.
  auto const gaps = 2 * kLinkLate / (kQuickestTap - interval) + 2;
  return gaps * interval + kLinkLate;
}

KeyRepeats::Duration KeyRepeats::waitFor(Duration gap) const {
  auto const f = model_.figures();
  if (!f) return gap >= kShortestDelay - kGapSlack && gap <= kLongestDelay + kGapSlack ? kTapWait : Duration{};
  // Told, a copy is a repeat or a press where it comes (fresh()).
  if (model_.told()) return Duration{};
  // A first delay a hold showed was moved by two copies' lateness.
  Duration const slack = model_.delayTold() ? kGapSlack : kGapSlack + kLinkLate;
  if (!f->repeats || apart(gap, f->delay) > slack) return Duration{};
  // Only a hold showed them: its mean gap may be a fifth off.
  Duration const wait = showing(f->interval);
  return model_.told() ? wait : std::min(wait + wait / 5, kTapWait);
}

KeyRepeats::Duration KeyRepeats::interval(Duration firstLate) const {
  // The hold's own mean gap, which neither a late copy nor a stall's bunch
  // moves for long; over its first few, a link moves it by much, and what
  // is believed is the least it is taken for.
  // Told, the interval is the told one, save where a repeat slower than a
  // hand is told and a hold the figures did not begin comes quicker than
  // they say: they are not its keyboard's, and it is judged as if nothing
  // were told.
  auto const t = model_.toldFigures();
  bool const toldRepeats = t && t->repeats;
  if (toldRepeats) {
    if (t->interval < kFasterThanHand || !hold_ || hold_->byFigures || hold_->repeats < 3 || *lastAt_ <= hold_->from)
      return t->interval;
    if ((*lastAt_ - hold_->from) / (hold_->repeats - 1) + kGapSlack >= t->interval) return t->interval;
  }
  auto const f = toldRepeats ? std::nullopt : model_.figures();
  Duration const believed = f && f->repeats ? Duration(f->interval) : kFasterThanHand;
  if (!hold_ || hold_->repeats < 3 || hold_->counted < 2 || *lastAt_ <= hold_->since) return believed;
  Duration const mean = (*lastAt_ - hold_->since + firstLate) / (hold_->counted - 1);
  // Nothing believed, a hold is a stream quicker than a hand: a slower
  // mean is taps it took in; over its first few, a link moves it by much.
  if (!f) return hold_->repeats >= kRepeatsToLearn ? std::min(mean, kFasterThanHand) : kFasterThanHand;
  // (A hold shown by copies no hand makes is quicker than a hand.)
  Duration const most = std::max(believed, kFasterThanHand);
  return std::min(hold_->repeats >= kRepeatsToLearn ? mean : std::max(mean, believed), most);
}

KeyRepeats::Time KeyRepeats::holdEnd() const { return *lastAt_ + interval() + kStall + kGapSlack; }

void KeyRepeats::emit(KeyKind kind, Time at, std::vector<Timed>& out) {
  KeyEvent k = *key_;
  k.kind = kind;
  out.push_back({k, at});
}

void KeyRepeats::repeat(Time at, std::vector<Timed>& out) {
  emit(KeyKind::Repeat, at, out);
  lastAt_ = at;
  count(at);
}

void KeyRepeats::count(Time at) {
  // Copies a stall brought together with its first repeat count as one.
  if (hold_->repeats == 0 || at != hold_->from) ++hold_->repeats;
  // Its mean gap is taken from its first repeat, or from the copy after a
  // stall's bunch of them: the last of them came as late as the stall made
  // it.
  if (hold_->stalled && at == hold_->from) return;
  if (hold_->counted == 0) hold_->since = at;
  if (hold_->counted == 0 || at != hold_->since) ++hold_->counted;
}

void KeyRepeats::letGo(Time before, std::vector<Timed>& out) {
  // Let go somewhere before the next repeat would have come.
  emit(KeyKind::Release, std::min(before, *lastAt_ + interval() / 2), out);
  // Only a stream quicker than a hand shows its keyboard plainly (a slow
  // one shows itself only where a stall brought copies together), and
  // only where no stall held back its first repeats: one later in the hold
  // moves its mean gap by little.
  if (hold_->delay && !hold_->stalled && *hold_->delay >= kShortestDelay - kGapSlack &&
      hold_->repeats >= kRepeatsToLearn && interval() < kFasterThanHand)
    model_.learn({std::chrono::round<milliseconds>(*hold_->delay), std::chrono::round<milliseconds>(interval()), true});
  hold_.reset();
  taps_.clear();
  afterHold_ = true;
}

void KeyRepeats::keep(Time pressed) {
  taps_.push_back(pressed);
  if (taps_.size() > kTapsKept) taps_.erase(taps_.begin());
}

void KeyRepeats::fresh(Time at, bool together, std::vector<Timed>& out) {
  // The first copy of a session has no gap before it.
  bool const hasGap = lastAt_.has_value();
  Duration const gap = hasGap ? at - *lastAt_ : Duration{};
  // Presses read together were made at no time known (a stall brought
  // them, or a program typed them): no first delay is counted from them.
  bool const afterPress = hasGap && !taps_.empty() && taps_.back() == *lastAt_ && !lastTogether_;
  // Where the next repeat comes if the press before was a late one.
  bool const afterLate = afterPress && lateRepeat_ && lateRepeat_->pressed == *lastAt_;
  Time const lateNext = afterLate ? lateRepeat_->next : Time{};
  Duration const lateSlack = afterLate ? lateRepeat_->slack : kGapSlack;
  lateRepeat_.reset();
  if (auto const t = model_.toldFigures(); t && t->repeats && afterPress) {
    // What the system tells is the keyboard: a copy where its figures put
    // a hold's first repeat (its first delay after a press, or a stall's
    // bunch from then on) is one, however soon the hold ends; so is one
    // where the next repeat comes after a press that was maybe a repeat a
    // stall made late.
    // A bunch is the first repeats only where all its copies can have been
    // made by the time its last came.
    bool const first = apart(gap, t->delay) <= kGapSlack ||
                       (together && gap + spread_ + kGapSlack >= t->delay + (read_ - 1) * t->interval &&
                        gap <= t->delay + kStall + kGapSlack);
    bool const goesOn =
        afterLate && (apart(at, lateNext) <= lateSlack ||
                      (together && at + spread_ + kGapSlack >= lateNext && at <= lateNext + kStall + kGapSlack));
    if (first || goesOn) {
      std::vector<Time> const copies{*lastAt_, at};
      taps_.clear();
      lastAt_ = at;
      beginHold(copies, 1, 1, out);
      hold_->byFigures = true;
      return;
    }
    // A loaded machine may send a hold's press, or its first repeat alone,
    // as late as it makes a copy: a copy that far off the first delay is
    // its first repeat if the next comes within the interval after it, and
    // else a tap. A quick stream's next is waited for; a slow one's would
    // hold a tap too long, so the copy is pressed and the hold goes on if
    // the next comes at the interval after it.
    if (!together && apart(gap, t->delay) <= kHoldSlack) {
      if (t->interval < kQuickestTap) {
        lastAt_ = at;
        waiting_ = {at};
        waitLength_ = t->interval + kGapSlack;
        waitEnd_ = at + waitLength_;
        return;
      }
      lateRepeat_ = Late{at, at + t->interval, kHoldSlack};
    }
  }
  lastAt_ = at;
  keep(at);
  // Told a repeat slower than a hand, a quicker stream (the figures told
  // wrong) shows itself only by copies a hand cannot have made: two
  // closer than taps come may be a copy a stall made late and a tap.
  auto const told = model_.toldFigures();
  bool const pairs = !told || !told->repeats || told->interval < kFasterThanHand;
  if (noHands(taps_, taps_.size() - 1, afterHold_, pairs)) {
    // Told, a lone copy later than the interval after the one before is
    // none of the stream's: it ended before it (its copies acted on as
    // presses, a stall having held back its press), and this is a press.
    if (told && told->repeats && !together && gap > told->interval + kGapSlack) {
      taps_ = {at};
      afterHold_ = true;
      return emit(KeyKind::Press, at, out);
    }
    // A stream whose first copies were acted on as presses: what was
    // believed of its first delay was wrong.
    std::vector<Time> const copies = std::move(taps_);
    taps_.clear();
    return beginHold(copies, copies.size() - 1, std::nullopt, out);
  }
  // A copy too soon after the one before for a hand waits for a third,
  // unless a stall may have held that one back: it came after a silence.
  Time const previous = at - gap;
  auto const before = std::find_if(taps_.rbegin(), taps_.rend(), [&](Time t) { return t < previous; });
  bool const quick =
      hasGap && gap < kQuickestTap - kLinkLate && (before == taps_.rend() || previous - *before < kShortestStall);
  Duration const wait = hasGap ? (quick ? std::max(waitFor(gap), kTapWait) : waitFor(gap)) : Duration{};
  // Copies that come together are no hand's: the first waits for the rest
  // where it may be a stream's a stall held back, going on or from its
  // first repeat at the first delay believed.
  auto const f = model_.figures();
  // (Told, a bunch from the first delay only where all its copies can
  // have been made by then, as above.)
  auto const more = model_.told() ? read_ - 1 : 0;
  bool const held = together && hasGap &&
                    (gap <= interval() + kStall + kGapSlack ||
                     (f && gap + spread_ + kGapSlack >= f->delay + more * f->interval &&
                      gap <= f->delay + kStall + kGapSlack));
  // Told, every other copy is a press in its frame: the copies of one read
  // are judged together, and no longer waited for.
  if ((wait <= Duration{} || model_.told()) && !held) return emit(KeyKind::Press, at, out);
  taps_.pop_back();
  waiting_ = {at};
  // Untold, a bunch waits for its stream as a copy at a first delay does,
  // whatever a hold before showed of the keyboard (its press may have come
  // late, and its first delay with it).
  waitLength_ = model_.told() ? Duration{} : held ? std::max(wait, kTapWait) : wait;
  waitEnd_ = at + waitLength_;
}

void KeyRepeats::step(Time at, bool together, std::vector<Timed>& out) {
  if (hold_) {
    // The stream goes on, or a stall brings what it held back at once; a
    // lone copy after a longer silence is the key let go and pressed anew.
    // A copy a hand may have tapped, well before the stream's next, is no
    // copy of it, unless a stall brought it: taps went on after a bunch.
    Duration const gap = at - *lastAt_;
    Duration const every = interval();
    // Told a repeat a hand could tap, its next copy may come as late as a
    // loaded machine makes one: a tap there is one pressed again at once on
    // letting go, after the hold's next copy would have come.
    auto const t = model_.toldFigures();
    bool const toldEvery = t && t->repeats && every == t->interval;
    Duration const slack = toldEvery && every >= kQuickestTap ? kHoldSlack : kGapSlack;
    // (After a stall's bunch, whose copies were made earlier, any time.)
    // In a hold the told figures began, a copy sooner than the next repeat
    // by more than the latest the one before may have come is a tap,
    // however close; else only where a hand could have made it.
    // (Its first repeat may have come as late as a loaded machine makes a
    // copy, and the next on time.)
    Duration const lateBefore = hold_->byFigures && hold_->repeats == 1 ? std::max(slack, kHoldSlack) : slack;
    bool const early = !lastTogether_ && gap + lateBefore < every && (hold_->byFigures || gap >= kCloserThanTaps);
    // (Its own mean gap is short by as much as its first copy came late,
    // over the gaps since.)
    bool const onTime = gap <= std::max(every, interval(kLinkLate)) + slack && !early;
    // Told, a stall's bunch is the hold's only where all its copies can
    // have been made by the time its last came.
    bool const fits = !model_.told() || lastTogether_ || *lastAt_ - slack + read_ * every <= at + spread_;
    if (onTime || (together && (gap == Duration{} || (fits && gap <= every + kStall + kGapSlack))))
      return repeat(at, out);
    // Told, a lone copy a stall may have made late is a press, and the
    // hold goes on if the next comes where the figures put its repeat.
    bool const late = model_.told() && !early && gap <= every + kStall + kGapSlack;
    Time const next = *lastAt_ + 2 * every;
    letGo(at, out);
    if (late && waiting_.empty()) {
      fresh(at, together, out);
      if (!taps_.empty() && taps_.back() == at) lateRepeat_ = Late{at, next, kGapSlack};
      return;
    }
  }
  if (waiting_.empty()) return fresh(at, together, out);
  if (model_.told() && waitLength_ > Duration{}) {
    // Told, what waits for a time (not a bunch's copies, judged together)
    // is a copy off the first delay by a loaded machine's lateness: the
    // first repeat if this comes within the interval after it, or a stall's
    // bunch from there; else it was a tap.
    Duration const gap = at - *lastAt_;
    Time const waited = waiting_.front();
    waiting_.clear();
    if (gap <= interval() + kGapSlack || (together && gap <= interval() + kStall + kGapSlack)) {
      taps_.clear();
      lastAt_ = at;
      beginHold({waited, at}, 0, 0, out);
      hold_->byFigures = true;
      return;
    }
    emit(KeyKind::Press, waited, out);
    keep(waited);
    return fresh(at, together, out);
  }
  if (!together && at - *lastAt_ > interval() + kGapSlack) {
    // A lone copy later than the believed stream's next shows none: what
    // waited were presses.
    for (Time const t : waiting_) {
      emit(KeyKind::Press, t, out);
      keep(t);
    }
    waiting_.clear();
    return fresh(at, together, out);
  }
  waiting_.push_back(at);
  lastAt_ = at;
  std::vector<Time> copies = taps_;
  copies.insert(copies.end(), waiting_.begin(), waiting_.end());
  if (!noHands(copies, taps_.size(), afterHold_)) return;
  // Where figures put the first waiting copy at their first delay, it is
  // the first repeat, if the next came where their interval puts one, or
  // in a stall's bunch; else it was a press, and the next is.
  std::size_t const acted = taps_.size();
  waiting_.clear();
  taps_.clear();
  std::optional<std::size_t> first;
  if (auto const f = model_.figures()) {
    bool const bunched = acted + 2 < copies.size() && copies[acted + 2] == copies[acted + 1];
    first = bunched || copies[acted + 1] - copies[acted] <= f->interval + kLinkLate ? acted : acted + 1;
  }
  beginHold(copies, acted, first, out);
}

void KeyRepeats::beginHold(std::vector<Time> const& copies, std::size_t acted, std::optional<std::size_t> firstRepeat,
                           std::vector<Timed>& out) {
  // Its first repeat, where not known, is the copy after the last gap that
  // is none of its own: a link moves those by its lateness from their
  // mean, and never as far as the shortest first delay (a press a stall
  // made that late cannot be told from them). Copies not yet acted on
  // before it were presses; those acted on after it count as its repeats.
  std::size_t first = copies.size() - 1;
  auto const own = [&](Duration gap) {
    auto const n = static_cast<long>(copies.size() - 1 - first);
    return gap < kShortestDelay - kLinkLate || (n > 0 && gap <= (copies.back() - copies[first]) / n + kLinkLate);
  };
  while (first > 0 && own(copies[first] - copies[first - 1])) --first;
  if (firstRepeat) first = *firstRepeat;
  for (std::size_t i = acted; i < first; ++i) emit(KeyKind::Press, copies[i], out);
  hold_ = Hold{copies[first], 0, first > 0 ? std::optional(copies[first] - copies[first - 1]) : std::nullopt,
               first + 1 < copies.size() && copies[first + 1] == copies[first]};
  for (std::size_t i = first; i < copies.size(); ++i) {
    if (i < acted) {
      count(copies[i]);
    } else {
      repeat(copies[i], out);
    }
  }
}

void KeyRepeats::settle(Time now, std::vector<Timed>& out) {
  while (!waiting_.empty() && now > waitEnd_) {
    // No stream showed itself: the first waiting copy was a press. Those
    // after it may be the stream's yet, and wait as long from the next.
    Time const pressed = waiting_.front();
    waiting_.erase(waiting_.begin());
    emit(KeyKind::Press, pressed, out);
    keep(pressed);
    // Told, it waited off the first delay: a stall may hold back the next
    // repeat past the wait, and the hold goes on if it comes.
    if (model_.told() && waitLength_ > Duration{}) lateRepeat_ = Late{pressed, pressed + interval(), kGapSlack};
    if (!waiting_.empty()) waitEnd_ = waiting_.front() + waitLength_;
  }
  if (hold_ && now > holdEnd()) letGo(now, out);
}

std::vector<KeyRepeats::Timed> KeyRepeats::onKey(KeyEvent const& key, int count, Time now, std::optional<Time> last) {
  std::vector<Timed> out;
  // Another key: what waited was pressed by hand, and a held key was let
  // go (a terminal repeats only the latest key).
  if (key_ && !sameKey(*key_, key)) out = letGoAll(now);
  settle(now, out);
  if (!key_ && count > 1) {
    // A key not in hand, several times in one read: typed by a program
    // (or pasted without brackets), each a press.
    key_ = key;
    for (int n = 0; n < count; ++n) emit(KeyKind::Press, now, out);
    lastAt_ = now;
    taps_ = {now};
    // (Read together: no first delay is counted from them.)
    lastTogether_ = true;
    return out;
  }
  key_ = key;
  read_ = count;
  spread_ = last ? *last - now : Duration{};
  for (int n = 0; n < count; ++n) step(now, count > 1, out);
  lastTogether_ = count > 1;
  return out;
}

std::vector<KeyRepeats::Timed> KeyRepeats::expire(Time now) {
  std::vector<Timed> out;
  if (key_) settle(now, out);
  return out;
}

std::optional<KeyRepeats::Time> KeyRepeats::due() const {
  // Settled just after: a copy exactly at the end still counts.
  Duration const tick = milliseconds(1);
  if (!waiting_.empty()) return waitEnd_ + tick;
  if (hold_) return holdEnd() + tick;
  return std::nullopt;
}

std::vector<KeyRepeats::Timed> KeyRepeats::letGoAll(Time now) {
  std::vector<Timed> out;
  if (!key_) return out;
  settle(Time::max(), out);
  if (hold_) letGo(now, out);
  forget();
  return out;
}

void KeyRepeats::forget() {
  lateRepeat_.reset();
  afterHold_ = false;
  key_.reset();
  taps_.clear();
  waiting_.clear();
  hold_.reset();
  lastAt_.reset();
}

}  // namespace orv::shell
