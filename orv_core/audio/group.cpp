/*
 * Scales a stereo mix by a gain that setGain hands over through an atomic and process glides to.
 */
#include "audio/group.h"

#include <algorithm>
#include <cmath>

#include "audio/engine.h"

namespace orv::audio {

Group::Group(Engine& engine) : Node(engine, 2, 2) {}

void Group::setGain(float gain) {
  // NaN and infinities become silence, as do negative gains.
  target_.store(std::isfinite(gain) ? std::max(gain, 0.0f) : 0.0f, std::memory_order_relaxed);
}

float Group::gain() const { return target_.load(std::memory_order_relaxed); }

bool Group::process(float const* in, std::uint32_t inFrames, float* out, std::uint32_t outFrames) {
  float target = target_.load(std::memory_order_relaxed);
  // Only a new target starts a ramp, or each block would restart it; at 48000 Hz it lasts 480
  // frames.
  if (target != ramp_.target()) ramp_.rampTo(target, engine().smoothingFrames());
  if (inFrames == 0) {
    // The glide goes on without input, so sound that returns meets the gain already moved.
    for (std::uint32_t f = 0; f < outFrames && !ramp_.steady(); ++f) ramp_.next();
    return false;
  }
  if (ramp_.steady()) {
    float const g = ramp_.value();
    float const* __restrict src = in;
    float* __restrict dst = out;
    for (std::size_t i = 0, n = std::size_t{outFrames} * 2; i < n; ++i) dst[i] = src[i] * g;
  } else {
    for (std::uint32_t f = 0; f < outFrames; ++f) {
      float g = ramp_.next();
      out[2 * f] = in[2 * f] * g;
      out[2 * f + 1] = in[2 * f + 1] * g;
    }
  }
  return true;
}

}  // namespace orv::audio
