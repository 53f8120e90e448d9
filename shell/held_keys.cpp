#include "held_keys.h"

#include <algorithm>

namespace orv::shell {

namespace {

using std::chrono::milliseconds;

// What a terminal's timing may add to a repeat interval (the pty, tmux, a
// busy machine), beyond a late repeat's own interval: a repeat may come up
// to two intervals after the one before and still be one.
constexpr HeldKeys::Duration kSlack = milliseconds(15);

bool sameKey(KeyEvent const& a, KeyEvent const& b) {
  return a.key == b.key && a.code == b.code && a.mods == b.mods;
}

HeldKeys::Timed as(KeyEvent key, KeyKind kind, HeldKeys::Time at) {
  key.kind = kind;
  return {key, at};
}

}  // namespace

HeldKeys::Duration HeldKeys::repeatWait() const { return 2 * std::max(gap_, learned_) + kSlack; }

HeldKeys::Duration HeldKeys::thirdWait() const {
  // A first repeat comes after the first delay, the next one far sooner;
  // presses by hand come about as far apart each time.
  Duration const byDelay = (waitingAt_ - lastAt_) * 3 / 5;
  Duration const byRate = learned_ > Duration::zero() ? 2 * learned_ + kSlack : kSlowestRepeat;
  return std::min(byDelay, byRate);
}

HeldKeys::Time HeldKeys::letGoAt() const { return lastAt_ + std::max(gap_, learned_) / 2; }

void HeldKeys::gapSeen(Duration gap) {
  // Two intervals in a row that agree are the terminal's rate.
  Duration const tolerance = std::max<Duration>(milliseconds(5), previousGap_ / 4);
  if (previousGap_ > Duration::zero() && gap - previousGap_ <= tolerance && previousGap_ - gap <= tolerance)
    learned_ = (gap + previousGap_) / 2;
  previousGap_ = gap;
  gap_ = std::max(gap_, gap);
}

std::vector<HeldKeys::Timed> HeldKeys::onKey(KeyEvent const& key, int count, Time now) {
  std::vector<Timed> out;
  bool const continues = (last_ && sameKey(*last_, key)) || (waiting_ && sameKey(*waiting_, key));
  if (count > 1 && continues) {
    // Copies read together came over the time since the key's last one.
    Time const since = waiting_ ? waitingAt_ : lastAt_;
    for (int i = 1; i <= count; ++i) one(key, since + (now - since) * i / count, out);
  } else {
    for (int i = 0; i < count; ++i) one(key, now, out);
  }
  return out;
}

void HeldKeys::one(KeyEvent const& key, Time at, std::vector<Timed>& out) {
  bool const same = last_ && sameKey(*last_, key);
  if (waiting_) {
    if (same && at - waitingAt_ <= thirdWait()) {
      // A third so soon: the one that waited was the first repeat.
      out.push_back(as(*waiting_, KeyKind::Repeat, waitingAt_));
      out.push_back(as(key, KeyKind::Repeat, at));
      streaming_ = true;
      gap_ = {};
      previousGap_ = {};
      gapSeen(at - waitingAt_);
      waiting_.reset();
      lastAt_ = at;
      return;
    }
    // It was pressed again by hand.
    out.push_back(as(*waiting_, KeyKind::Press, waitingAt_));
    waiting_.reset();
    lastAt_ = waitingAt_;
  }
  if (streaming_) {
    if (same && at - lastAt_ <= repeatWait()) {
      out.push_back(as(key, KeyKind::Repeat, at));
      gapSeen(at - lastAt_);
      lastAt_ = at;
      return;
    }
    // Another key, or a pause: the held key was let go (a terminal repeats
    // only the latest key).
    out.push_back(as(*last_, KeyKind::Release, std::min(at, letGoAt())));
    streaming_ = false;
  }
  if (same && at - lastAt_ <= kFirstDelay) {
    waiting_ = key;
    waitingAt_ = at;
    return;
  }
  out.push_back(as(key, KeyKind::Press, at));
  last_ = key;
  lastAt_ = at;
}

std::vector<HeldKeys::Timed> HeldKeys::expire(Time now) {
  std::vector<Timed> out;
  if (waiting_ && now - waitingAt_ > thirdWait()) {
    out.push_back(as(*waiting_, KeyKind::Press, waitingAt_));
    waiting_.reset();
    lastAt_ = waitingAt_;
  }
  if (streaming_ && now - lastAt_ > repeatWait()) {
    // Let go somewhere before the next repeat would have come.
    out.push_back(as(*last_, KeyKind::Release, letGoAt()));
    streaming_ = false;
  }
  return out;
}

std::optional<HeldKeys::Time> HeldKeys::due() const {
  std::optional<Time> at;
  // Settled just after the wait: a repeat exactly at its end still counts.
  Duration const tick = milliseconds(1);
  if (waiting_) at = waitingAt_ + thirdWait() + tick;
  if (streaming_) at = std::min(at.value_or(Time::max()), lastAt_ + repeatWait() + tick);
  return at;
}

void HeldKeys::forget() {
  waiting_.reset();
  streaming_ = false;
  last_.reset();
}

}  // namespace orv::shell
