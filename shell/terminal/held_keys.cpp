#include "held_keys.h"

#include <algorithm>
#include <utility>

namespace orv::shell {

namespace {

using std::chrono::milliseconds;

bool sameKey(KeyEvent const& a, KeyEvent const& b) {
  return a.key == b.key && a.code == b.code && a.mods == b.mods;
}

HeldKeys::Duration apart(HeldKeys::Duration a, HeldKeys::Duration b) { return a > b ? a - b : b - a; }

milliseconds inMs(HeldKeys::Duration d) { return std::chrono::round<milliseconds>(d); }

}  // namespace

bool HeldKeys::atFirstDelay(Duration gap) const {
  if (auto const s = settings()) return s->repeats && apart(gap, s->delay) <= kDelayJitter;
  return gap >= kShortestDelay - kDelayJitter && gap <= kLongestDelay + kDelayJitter;
}

bool HeldKeys::atInterval(Duration gap) const {
  auto const s = settings();
  return s && s->repeats && apart(gap, s->interval) <= kIntervalJitter;
}

void HeldKeys::press(Time at, std::vector<Timed>& out) {
  KeyEvent k = *last_;
  k.kind = KeyKind::Press;
  out.push_back({k, at});
  lastAt_ = at;
  released_ = false;
  presses_.push_back(at);
  if (presses_.size() > 3) presses_.erase(presses_.begin());
}

bool HeldKeys::pressesWereAStream(Time at) const {
  // Presses that show a first gap and then two that agree, where nothing
  // tells the figures: a hold whose first delay changed.
  if (known_ || presses_.size() < 3) return false;
  Duration const first = presses_[1] - presses_[0];
  Duration const second = presses_[2] - presses_[1];
  Duration const third = at - presses_[2];
  return first >= kShortestDelay - kDelayJitter && first <= kLongestDelay + kDelayJitter &&
         second >= kFasterThanHand && second <= kSlowestInterval + kIntervalJitter &&
         apart(second, first) > kIntervalJitter && apart(third, second) <= kIntervalJitter;
}

void HeldKeys::repeat(Time at, std::vector<Timed>& out) {
  KeyEvent k = *last_;
  k.kind = KeyKind::Repeat;
  out.push_back({k, at});
  lastAt_ = at;
}

void HeldKeys::letGo(Time before, std::vector<Timed>& out) {
  // Let go somewhere before the next repeat would have come: half an
  // interval after the last one.
  KeyEvent k = *last_;
  k.kind = KeyKind::Release;
  out.push_back({k, std::min(before, lastAt_ + interval_ / 2)});
  streaming_ = false;
  released_ = true;
}

void HeldKeys::streamGap(Duration gap) {
  // Two gaps in a row that agree are the stream's interval; with the
  // stream's first delay, they are what this keyboard does.
  if (previousGap_ > Duration::zero() && apart(gap, previousGap_) <= kIntervalJitter) {
    interval_ = (gap + previousGap_) / 2;
    if (firstDelay_) learned_ = RepeatSettings{inMs(*firstDelay_), inMs(interval_), true};
  }
  previousGap_ = gap;
}

std::vector<HeldKeys::Timed> HeldKeys::onKey(KeyEvent const& key, int count, Time now, Time lookedAt) {
  std::vector<Timed> out;
  if (count > 1 && last_ && sameKey(*last_, key)) {
    // Copies read together came since the input was last found empty, and
    // after the key's last one.
    Time const since = std::max(lookedAt, waiting_.empty() ? lastAt_ : waiting_.back());
    for (int i = 1; i <= count; ++i) one(key, since + (now - since) * i / count, out);
  } else {
    for (int i = 0; i < count; ++i) one(key, now, out);
  }
  return out;
}

void HeldKeys::one(KeyEvent const& key, Time at, std::vector<Timed>& out) {
  if (!last_ || !sameKey(*last_, key)) {
    // Another key: what waited was pressed by hand, and a held key was let
    // go (a terminal repeats only the latest key).
    if (last_) {
      for (Time w : std::exchange(waiting_, {})) press(w, out);
      if (streaming_) letGo(at, out);
    }
    last_ = key;
    presses_.clear();
    press(at, out);
    return;
  }
  if (streaming_) {
    Duration const gap = at - lastAt_;
    if (gap < kFasterThanHand || apart(gap, interval_) <= kIntervalJitter || atInterval(gap)) {
      streamGap(gap);
      repeat(at, out);
      return;
    }
    // Off the stream's pace: let go, and pressed again.
    letGo(at, out);
    press(at, out);
    return;
  }
  if (released_) {
    // Pressed again after a hold: no first delay runs from its repeats.
    press(at, out);
    return;
  }
  if (waiting_.empty() && pressesWereAStream(at)) {
    streaming_ = true;
    firstDelay_ = presses_[1] - presses_[0];
    interval_ = presses_[2] - presses_[1];
    previousGap_ = interval_;
    presses_.clear();
    streamGap(at - lastAt_);
    repeat(at, out);
    return;
  }
  waiting_.push_back(at);
  tell(at, out);
}

std::optional<HeldKeys::Time> HeldKeys::waitEnd() const {
  if (waiting_.empty()) return std::nullopt;
  if (waiting_[0] - lastAt_ < kFasterThanHand) return waiting_[0] + kFasterThanHand;
  if (waiting_.size() == 1) {
    // The next copy comes at the interval the system tells; a learned one
    // may have changed meanwhile.
    Duration const next = known_ && known_->repeats ? Duration(known_->interval) : kSlowestInterval;
    return waiting_[0] + next + kIntervalJitter;
  }
  // The third comes as far after the second as the second after the first.
  return waiting_[1] + (waiting_[1] - waiting_[0]) + kIntervalJitter;
}

void HeldKeys::tell(Time now, std::vector<Timed>& out) {
  auto startStream = [&](std::optional<Duration> firstDelay, Duration gap, std::size_t repeats) {
    streaming_ = true;
    presses_.clear();
    firstDelay_ = firstDelay;
    interval_ = gap;
    previousGap_ = {};
    std::vector<Time> const copies = std::exchange(waiting_, {});
    for (std::size_t i = 0; i < copies.size(); ++i) {
      if (i < repeats) {
        if (i > 0) streamGap(copies[i] - lastAt_);
        repeat(copies[i], out);
      } else {
        one(*last_, copies[i], out);
      }
    }
  };
  while (!waiting_.empty()) {
    Duration const first = waiting_[0] - lastAt_;
    std::size_t copies = 0;  // the copies that tell; none: a press
    bool stream = false;
    std::optional<Duration> delay;
    Duration interval = first;
    if (first < kFasterThanHand) {
      // Two such gaps in a row are a stream; one alone may be a script's
      // keys, or Enter again at a prompt that came at once.
      copies = 2;
      stream = waiting_.size() >= 2 && waiting_[1] - waiting_[0] < kFasterThanHand;
    } else if (atFirstDelay(first)) {
      copies = 2;
      delay = first;
      if (waiting_.size() >= 2) {
        interval = waiting_[1] - waiting_[0];
        stream = interval < kFasterThanHand || atInterval(interval);
        // Where nothing tells the interval, it may be new: the third copy
        // tells, at the second one's gap. A second gap like the first is
        // steady tapping.
        if (!stream && !known_ && interval <= kSlowestInterval + kIntervalJitter &&
            apart(interval, first) > kIntervalJitter) {
          copies = 3;
          stream = waiting_.size() >= 3 && apart(waiting_[2] - waiting_[1], interval) <= kIntervalJitter;
        }
      }
    }
    if (waiting_.size() < copies && now <= *waitEnd()) return;
    if (stream) return startStream(delay, interval, copies);
    press(waiting_.front(), out);
    waiting_.erase(waiting_.begin());
  }
}

std::vector<HeldKeys::Timed> HeldKeys::expire(Time now) {
  std::vector<Timed> out;
  tell(now, out);
  if (streaming_ && now - lastAt_ > std::max<Duration>(interval_ + kIntervalJitter, kFasterThanHand)) letGo(now, out);
  return out;
}

std::optional<HeldKeys::Time> HeldKeys::due() const {
  // Settled just after the wait: a copy exactly at its end still counts.
  Duration const tick = milliseconds(1);
  std::optional<Time> at;
  if (auto const end = waitEnd()) at = *end + tick;
  if (streaming_)
    at = std::min(at.value_or(Time::max()),
                  lastAt_ + std::max<Duration>(interval_ + kIntervalJitter, kFasterThanHand) + tick);
  return at;
}

void HeldKeys::forget() {
  waiting_.clear();
  streaming_ = false;
  last_.reset();
}

}  // namespace orv::shell
