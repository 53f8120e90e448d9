#pragma once
// What the program believes of the keyboard's auto-repeat: what the system
// told, and what a hold's own stream showed. Taps never change either.
// - Told: the system's answer, trusted from the first key. Another answer
//   replaces it and drops what was shown; no answer (a slow display) keeps
//   both.
// - Learned: the first delay and interval of the latest hold whose stream
//   showed itself (copies no hand makes). It wins over what was told where
//   they disagree (a first delay once two holds show it: a stall may move
//   one hold's press), and the next hold that shows itself replaces it: a
//   hold whose first repeat was acted on as a press is such a
//   contradiction.

#include <chrono>
#include <optional>

#include "repeat_settings.h"

namespace orv::shell {

class KeyboardModel {
 public:
  // The system's answer; nullopt (no answer) keeps what is believed.
  void tell(std::optional<RepeatSettings> answer) {
    if (!answer || answer == told_) return;
    told_ = answer;
    learned_.reset();
    delaySeen_.reset();
  }
  // A hold's own stream showed these figures.
  void learn(RepeatSettings shown);

  // What is believed now: the told first delay, unless a hold showed
  // another; the told interval, unless a hold showed a plainly other one.
  std::optional<RepeatSettings> figures() const;
  // Whether the first delay believed is the told one.
  bool delayTold() const;
  bool told() const { return told_.has_value(); }
  std::optional<RepeatSettings> toldFigures() const { return told_; }
  std::optional<RepeatSettings> learned() const { return learned_; }

 private:
  std::optional<RepeatSettings> told_;
  std::optional<RepeatSettings> learned_;
  // A first delay a hold showed against the told one, until another does.
  std::optional<std::chrono::milliseconds> delaySeen_;
};

}  // namespace orv::shell
