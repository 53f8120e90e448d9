#include "audio/panner.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/engine.h"

namespace orv {

namespace audio {

// The panner's node: a mono source (1 input channel) or a stereo bus (2),
// always 2 output channels.
class PanNode final : public Node {
 public:
  PanNode(Engine& engine, unsigned channels)
      : Node(engine, channels, 2), rate_(static_cast<float>(engine.rate())) {}

  std::atomic<float> pan{0.0f};
  std::atomic<float> distance{1.0f};

  bool process(float const* in, std::uint32_t inFrames, float* out,
               std::uint32_t outFrames) override;

 private:
  // One step of the 10 ms pan follower.
  float follow(float pan, float target) const {
    pan += (target - pan) * coefficient_;
    return std::fabs(target - pan) < 0.005f ? target : pan;
  }

  float rate_;
  float smoothedPan_ = 0.0f;
  bool smoothing_ = false;
  float coefficient_ = 0.0f;
  float lowpass_ = 0.0f;
};

bool PanNode::process(float const* in, std::uint32_t inFrames, float* out, std::uint32_t outFrames) {
  float p = pan.load(std::memory_order_relaxed);
  if (!smoothing_) {
    smoothedPan_ = p;
    coefficient_ = 1.0f - std::exp(-1.0f / (rate_ * 0.01f));
    smoothing_ = true;
  }
  // Binaural rendering, when a renderer exists and the player's switch is
  // on, takes the place of the plain pan below.
  if (inputChannels() == 2) {
    if (inFrames == 0) return false;
    std::copy(in, in + std::size_t{outFrames} * 2, out);
    return true;
  }
  float d = distance.load(std::memory_order_relaxed);
  if (inFrames == 0 && (d <= 1.0f || lowpass_ == 0.0f)) {
    for (std::uint32_t f = 0; f < outFrames && smoothedPan_ != p; ++f)
      smoothedPan_ = follow(smoothedPan_, p);
    return false;
  }
  float gain = 1.0f;
  float a = 0.0f;
  if (d > 1.0f) {
    gain = 1.0f / ((d - 1.0f) * 0.3f + 1.0f);
    float cutoff = 18000.0f / ((d - 1.0f) * 0.12f + 1.0f);
    a = std::exp(-2.0f * std::numbers::pi_v<float> * cutoff / rate_);
  }
  // Locals, so that the per-frame state stays in registers.
  float smoothed = smoothedPan_;
  float lowpass = lowpass_;
  float left = 1.0f, right = 1.0f;
  auto balance = [&left, &right](float q) {
    if (q > 1.0f) q = q >= 2.0f ? 0.0f : 2.0f - q;
    if (q < -1.0f) q = q <= -2.0f ? 0.0f : -2.0f - q;
    left = q > 0.0f ? 1.0f - q : 1.0f;
    right = q < 0.0f ? 1.0f + q : 1.0f;
  };
  balance(smoothed);
  for (std::uint32_t f = 0; f < outFrames; ++f) {
    if (smoothed != p) {
      smoothed = follow(smoothed, p);
      balance(smoothed);
    }
    float x = in[f];
    if (d > 1.0f) {
      lowpass += (x - lowpass) * (1.0f - a);
      x = gain * lowpass;
    }
    out[2 * f] = x * left;
    out[2 * f + 1] = x * right;
  }
  smoothedPan_ = smoothed;
  lowpass_ = lowpass;
  if (std::fabs(lowpass_) < 1e-20f) lowpass_ = 0.0f;
  return true;
}

}  // namespace audio

Panner::Panner(audio::Engine* engine, SteamAudio* /*steam*/, std::atomic<bool> const* /*binaural*/,
               int channels) {
  if (engine) node_ = audio::makeNode<audio::PanNode>(*engine, channels == 2 ? 2u : 1u);
}

Panner::~Panner() = default;

audio::Node* Panner::node() { return node_.get(); }

void Panner::setPan(float pan) {
  if (node_) node_->pan.store(std::isfinite(pan) ? std::clamp(pan, -2.0f, 2.0f) : 0.0f,
                              std::memory_order_relaxed);
}

void Panner::setDistance(float distance) {
  if (node_)
    node_->distance.store(std::isfinite(distance) ? std::clamp(distance, 0.0f, 200.0f) : 1.0f,
                          std::memory_order_relaxed);
}

float Panner::pan() const { return node_ ? node_->pan.load(std::memory_order_relaxed) : 0.0f; }

float Panner::distance() const {
  return node_ ? node_->distance.load(std::memory_order_relaxed) : 1.0f;
}

}  // namespace orv
