#include "keyboard_model.h"

#include "key_repeats.h"

namespace orv::shell {

namespace {

auto apart(auto a, auto b) { return a > b ? a - b : b - a; }

}  // namespace

void KeyboardModel::learn(RepeatSettings shown) {
  if (told_ && apart(shown.delay, told_->delay) > KeyRepeats::kGapSlack) {
    bool const again = delaySeen_ && apart(*delaySeen_, shown.delay) <= KeyRepeats::kGapSlack + KeyRepeats::kLinkLate;
    delaySeen_ = shown.delay;
    if (!again) shown.delay = learned_ ? learned_->delay : told_->delay;
  }
  learned_ = shown;
}

bool KeyboardModel::delayTold() const {
  // A first delay a hold showed within a link's slack of the told one is
  // that, moved by the link.
  return told_ && (!learned_ || apart(learned_->delay, told_->delay) <= KeyRepeats::kGapSlack);
}

std::optional<RepeatSettings> KeyboardModel::figures() const {
  if (!told_ || !learned_) return told_ ? told_ : learned_;
  if (!delayTold()) return learned_;
  // An interval a hold showed plainly other than the told one (by more
  // than its mean moves) counts: its stream takes another time to show
  // itself.
  bool const other = apart(learned_->interval, told_->interval) > told_->interval / 5;
  return RepeatSettings{told_->delay, other ? learned_->interval : told_->interval, told_->repeats};
}

}  // namespace orv::shell
