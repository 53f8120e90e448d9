#include "key_repeats.h"

#include <algorithm>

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

// How many of a hold's latest gaps tell its interval.
constexpr std::size_t kGapsKept = 8;
// Gaps seen before a hold's figures are taken as learned.
constexpr std::size_t kGapsToLearn = 3;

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

void KeyRepeats::setKnown(std::optional<RepeatSettings> settings) {
  if (settings == known_) return;
  known_ = settings;
  confirmed_ = false;
  learned_.reset();
}

std::optional<RepeatSettings> KeyRepeats::figures() const {
  if (learned_) return learned_;
  if (known_ && known_->repeats) return known_;
  return std::nullopt;
}

void KeyRepeats::emit(KeyKind kind, Time at, std::vector<Timed>& out) {
  KeyEvent k = *last_;
  k.kind = kind;
  out.push_back({k, at});
}

void KeyRepeats::press(Time at, std::vector<Timed>& out) {
  emit(KeyKind::Press, at, out);
  stage_ = Stage::Pressed;
  lastAt_ = at;
  pressedAt_ = at;
}

void KeyRepeats::repeat(Time at, std::vector<Timed>& out) {
  emit(KeyKind::Repeat, at, out);
  lastAt_ = at;
}

KeyRepeats::Duration KeyRepeats::interval() const {
  if (gaps_.empty()) return kFasterThanHand;
  std::vector<Duration> sorted = gaps_;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
  return std::min(sorted[sorted.size() / 2], kSlowestInterval);
}

KeyRepeats::Time KeyRepeats::holdEnd() const { return lastAt_ + std::max(interval(), kFasterThanHand) + kStall; }

void KeyRepeats::letGo(Time before, std::vector<Timed>& out) {
  // Let go somewhere before the next repeat would have come: half an
  // interval after the last one.
  emit(KeyKind::Release, std::min(before, lastAt_ + interval() / 2), out);
  stage_ = Stage::Fresh;
  maybeFirst_.reset();
}

void KeyRepeats::beginHold(Duration firstGap, Duration gap) {
  stage_ = Stage::Holding;
  maybeFirst_.reset();
  firstDelay_.reset();
  if (firstGap >= kFasterThanHand) firstDelay_ = firstGap;
  gaps_.clear();
  addGap(gap);
}

void KeyRepeats::addGap(Duration gap) {
  gaps_.push_back(gap);
  if (gaps_.size() > kGapsKept) gaps_.erase(gaps_.begin());
  if (!firstDelay_ || gaps_.size() < kGapsToLearn) return;
  // What this keyboard does, as the stream shows it; the system's figures
  // hold where it agrees.
  RepeatSettings const seen{inMs(*firstDelay_), inMs(interval()), true};
  learned_ = seen;
  confirmed_ = known_ && known_->repeats && apart(seen.delay, known_->delay) <= kGapSlack &&
               apart(seen.interval, known_->interval) <= kGapSlack;
}

void KeyRepeats::settle(Time now, std::vector<Timed>& out) {
  if (stage_ == Stage::Waiting && now > waitEnd_) {
    // No repeat followed: it was pressed.
    press(lastAt_, out);
  } else if (stage_ == Stage::Holding && now > holdEnd()) {
    letGo(now, out);
  }
}

std::vector<KeyRepeats::Timed> KeyRepeats::onKey(KeyEvent const& key, int count, Time now, Time lookedAt) {
  std::vector<Timed> out;
  if (count > 1 && last_ && sameKey(*last_, key)) {
    // Copies read together came since the input was last found empty, and
    // after the key's last one.
    Time const since = std::max(lookedAt, lastAt_);
    for (int i = 1; i <= count; ++i) one(key, since + (now - since) * i / count, out);
  } else {
    for (int i = 0; i < count; ++i) one(key, now, out);
  }
  return out;
}

void KeyRepeats::one(KeyEvent const& key, Time at, std::vector<Timed>& out) {
  if (!last_ || !sameKey(*last_, key)) {
    // Another key: what waited was pressed by hand, and a held key was let
    // go (a terminal repeats only the latest key).
    if (last_ && stage_ == Stage::Waiting) press(lastAt_, out);
    if (last_ && stage_ == Stage::Holding) letGo(at, out);
    last_ = key;
    moving_ = repeatActs(key);
    stage_ = Stage::Fresh;
  }
  settle(at, out);
  Duration const gap = at - lastAt_;
  switch (stage_) {
    case Stage::Fresh:
      maybeFirst_.reset();
      press(at, out);
      return;
    case Stage::Holding:
      addGap(gap);
      repeat(at, out);
      return;
    case Stage::Waiting: {
      // A copy within the wait: the waiting one was the first repeat.
      Time const first = lastAt_;
      beginHold(first - pressedAt_, gap);
      repeat(first, out);
      repeat(at, out);
      return;
    }
    case Stage::Pressed: afterPress(gap, at, out); return;
  }
}

void KeyRepeats::afterPress(Duration gap, Time at, std::vector<Timed>& out) {
  if (moving_) {
    // Faster than a hand: a stream, whose first repeat may have been the
    // copy passed as a press. A slower stream, where the figures do not
    // tell it, stays presses: taps by hand come at any pace.
    if (gap < kFasterThanHand) {
      beginHold(maybeFirst_.value_or(gap), gap);
      repeat(at, out);
      return;
    }
    auto const f = figures();
    if (f && apart(gap, f->delay) <= kGapSlack) {
      beginHold(gap, f->interval);
      repeat(at, out);
      return;
    }
    press(at, out);
    maybeFirst_ = mayBeFirstDelay(gap) ? std::optional<Duration>(gap) : std::nullopt;
    return;
  }
  // A key that commits waits where a first repeat may come.
  std::optional<Duration> wait;
  if (trusted()) {
    if (gap < kFasterThanHand || apart(gap, known_->delay) <= kGapSlack) wait = known_->interval + kGapSlack;
  } else if (gap <= kLongestDelay + kGapSlack) {
    wait = kLongestWait;
  }
  if (!wait) {
    press(at, out);
    return;
  }
  stage_ = Stage::Waiting;
  lastAt_ = at;
  waitEnd_ = at + *wait;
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
  last_.reset();
}

}  // namespace orv::shell
