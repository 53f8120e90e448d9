#include "keyboard_model.h"

#include <algorithm>

#include "key_repeats.h"

namespace orv::shell {

namespace {

auto apart(auto x, auto y) { return x > y ? x - y : y - x; }

}  // namespace

bool sameInterval(std::chrono::milliseconds a, std::chrono::milliseconds b) {
  return apart(a, b) <= std::max(std::chrono::milliseconds(20), std::max(a, b) / 5);
}

bool agree(RepeatSettings const& a, RepeatSettings const& b) {
  return a.repeats == b.repeats && apart(a.delay, b.delay) <= KeyRepeats::kGapSlack &&
         sameInterval(a.interval, b.interval);
}

void KeyboardModel::tell(std::optional<RepeatSettings> answer) {
  if (!answer || answer == told_) return;
  told_ = answer;
  learned_.reset();
  delaySeen_.reset();
  guess_.reset();
}

void KeyboardModel::learn(RepeatSettings shown, bool run, bool delayShown) {
  // A first delay alone is plain only when two holds show it: a stall moves
  // one, and a hold's may be taken from the tap before it. An interval,
  // over a run, is plain at once.
  auto const known = learned_ ? learned_ : told_;
  bool const sameEvery = run ? sameInterval(shown.interval, known ? known->interval : shown.interval)
                             : known && apart(shown.interval, known->interval) <= KeyRepeats::kGapSlack;
  if (known && shown.repeats == known->repeats && sameEvery) {
    if (apart(shown.delay, known->delay) <= KeyRepeats::kGapSlack) {
      if (delayShown && learned_) {
        // A hold's first repeat showed it. Each hold's first gap is moved
        // by its two copies' lateness; the mean of those that showed it
        // lies closer to the keyboard's than any one.
        int const n = std::min(delaysShown_, kDelaysAveraged - 1);
        learned_->delay = (learned_->delay * n + shown.delay) / (n + 1);
        ++delaysShown_;
      }
      return;
    }
    bool const again = delaySeen_ && apart(*delaySeen_, shown.delay) <= KeyRepeats::kGapSlack;
    delaySeen_ = shown.delay;
    if (!again) return;
  }
  learned_ = shown;
  delaysShown_ = delayShown ? 1 : 0;
  guess_.reset();
}

bool KeyboardModel::guess(RepeatSettings shape) {
  if (!mayGuess()) return false;
  guess_ = shape;
  return true;
}

void KeyboardModel::contradict() {
  if (!guessed()) return;
  guess_.reset();
  ++undone_;
}

void KeyboardModel::dropGuess() {
  if (guessed()) guess_.reset();
}

std::optional<KeyboardModel::Belief> KeyboardModel::belief() const {
  if (learned_ && (!told_ || !agree(*learned_, *told_))) return Belief{*learned_, From::Learned};
  if (told_) return Belief{*told_, From::Told};
  if (guess_) return Belief{*guess_, From::Guessed};
  return std::nullopt;
}

}  // namespace orv::shell
