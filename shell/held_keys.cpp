#include "held_keys.h"

#include <algorithm>

namespace orv::shell {

namespace {

bool sameKey(KeyEvent const& a, KeyEvent const& b) {
  return a.key == b.key && a.code == b.code && a.mods == b.mods;
}

KeyEvent as(KeyEvent key, KeyKind kind) {
  key.kind = kind;
  return key;
}

}  // namespace

HeldKeys::Duration HeldKeys::endWait() const {
  return std::clamp<Duration>(3 * gap_, std::chrono::milliseconds(60), kRepeatInterval);
}

std::vector<KeyEvent> HeldKeys::onKey(KeyEvent const& key, Time now) {
  std::vector<KeyEvent> out;
  bool const same = last_ && sameKey(*last_, key);
  if (waiting_) {
    if (same && now - waitingAt_ <= kRepeatInterval) {
      // A third so soon: the one that waited was the first repeat.
      out.push_back(as(*waiting_, KeyKind::Repeat));
      out.push_back(as(key, KeyKind::Repeat));
      waiting_.reset();
      streaming_ = true;
      gap_ = now - waitingAt_;
      lastAt_ = now;
      return out;
    }
    // It was pressed again by hand.
    out.push_back(as(*waiting_, KeyKind::Press));
    waiting_.reset();
    lastAt_ = waitingAt_;
  }
  if (streaming_) {
    if (same && now - lastAt_ <= endWait()) {
      out.push_back(as(key, KeyKind::Repeat));
      gap_ = now - lastAt_;
      lastAt_ = now;
      return out;
    }
    // Another key, or a pause: the held key was let go (a terminal repeats
    // only the latest key).
    out.push_back(as(*last_, KeyKind::Release));
    streaming_ = false;
  }
  if (same && now - lastAt_ <= kFirstDelay) {
    waiting_ = key;
    waitingAt_ = now;
    return out;
  }
  out.push_back(as(key, KeyKind::Press));
  last_ = key;
  lastAt_ = now;
  return out;
}

std::vector<KeyEvent> HeldKeys::expire(Time now) {
  std::vector<KeyEvent> out;
  if (waiting_ && now - waitingAt_ >= kRepeatInterval) {
    out.push_back(as(*waiting_, KeyKind::Press));
    waiting_.reset();
    lastAt_ = waitingAt_;
  }
  if (streaming_ && now - lastAt_ >= endWait()) {
    out.push_back(as(*last_, KeyKind::Release));
    streaming_ = false;
  }
  return out;
}

std::optional<HeldKeys::Time> HeldKeys::due() const {
  std::optional<Time> at;
  if (waiting_) at = waitingAt_ + kRepeatInterval;
  if (streaming_) at = std::min(at.value_or(Time::max()), lastAt_ + endWait());
  return at;
}

void HeldKeys::forget() {
  waiting_.reset();
  streaming_ = false;
  last_.reset();
}

}  // namespace orv::shell
