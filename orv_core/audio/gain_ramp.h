#pragma once
// A gain that moves linearly to a new value over a number of frames.
// Audio-thread state; no atomics.

#include <cstdint>

namespace orv::audio {

class GainRamp {
 public:
  explicit GainRamp(float value = 1.0f) : value_(value), target_(value) {}

  // From the current value to `target` over `frames` frames (at once for 0).
  void rampTo(float target, std::uint32_t frames) {
    target_ = target;
    left_ = frames;
    if (frames == 0) {
      value_ = target;
      step_ = 0.0f;
    } else {
      step_ = (target - value_) / static_cast<float>(frames);
    }
  }

  // The value for the next frame.
  float next() {
    if (left_ == 0) return value_;
    if (--left_ == 0) {
      value_ = target_;
    } else {
      value_ += step_;
    }
    return value_;
  }

  bool steady() const { return left_ == 0; }
  float value() const { return value_; }
  float target() const { return target_; }

 private:
  float value_;
  float target_;
  float step_ = 0.0f;
  std::uint32_t left_ = 0;
};

}  // namespace orv::audio
