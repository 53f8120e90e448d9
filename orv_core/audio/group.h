#pragma once
// The group of one bus: the sum of its inputs times a smoothed gain (factors
// above 1 are allowed), stereo in and out.

#include <atomic>

#include "audio/gain_ramp.h"
#include "audio/node.h"

namespace orv::audio {

class Group final : public Node {
 public:
  explicit Group(Engine& engine);

  // Main thread: the gain glides to `gain` over the engine's smoothing time.
  void setGain(float gain);
  float gain() const;

  bool process(float const* in, std::uint32_t inFrames, float* out,
               std::uint32_t outFrames) override;

 private:
  std::atomic<float> target_{1.0f};
  GainRamp ramp_;
};

}  // namespace orv::audio
