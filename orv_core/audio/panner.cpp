#include "audio/panner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "audio/engine.h"
#include "audio/steam_audio.h"

namespace orv {

namespace audio {

// The panner's node: a mono source (1 input channel) or a stereo bus (2),
// always 2 output channels. Everything but pan and distance is the audio
// thread's after construction.
class PanNode final : public Node {
 public:
  PanNode(Engine& engine, unsigned channels, SteamAudio const* steam,
          std::atomic<bool> const* binaural);
  ~PanNode() override;

  std::atomic<float> pan{0.0f};
  std::atomic<float> distance{1.0f};

  bool process(float const* in, std::uint32_t inFrames, float* out,
               std::uint32_t outFrames) override;

 private:
  static constexpr unsigned kFrames = SteamAudio::kFrames;
  static constexpr unsigned kRing = 2 * kFrames;

  // The distance's gain and low-pass for one processing call.
  struct Distance {
    bool on = false;
    float gain = 1.0f;
    float follow = 0.0f;  // 1 - a of the one-pole low-pass
  };

  // One input channel's binaural effects: A renders the channel's direction,
  // B its mirror image with the ears swapped.
  struct Channel {
    phonon::BinauralEffect a = nullptr;
    phonon::BinauralEffect b = nullptr;
    std::array<float, kFrames> input{};
    std::array<float, kFrames> aLeft{}, aRight{}, bLeft{}, bRight{};
  };

  // One step of the 10 ms pan follower.
  float follow(float pan, float target) const {
    pan += (target - pan) * coefficient_;
    return std::fabs(target - pan) < 0.005f ? target : pan;
  }
  float filter(float x, Distance const& d, float& lowpass) const {
    lowpass += (x - lowpass) * d.follow;
    return d.gain * lowpass;
  }

  bool processPlain(float const* in, std::uint32_t inFrames, float* out, std::uint32_t outFrames,
                    float p, Distance const& d);
  void processBinaural(float const* in, std::uint32_t inFrames, float* out,
                       std::uint32_t outFrames, float p, Distance const& d);
  void renderBlock(float pan);
  void renderChannel(Channel& channel, float pan);

  std::atomic<bool> const* binaural_;
  float rate_;
  float smoothedPan_ = 0.0f;
  bool smoothing_ = false;
  float coefficient_ = 0.0f;
  float lowpass_ = 0.0f;
  SteamAudio const* steam_;
  std::array<Channel, 2> channel_;
  bool effectsReady_ = false;
  bool rendering_ = false;
  unsigned filled_ = 0;
  std::array<float, 2 * kFrames> block_{};  // 64 left, then 64 right
  std::array<float, 2 * kRing> ring_{};     // interleaved stereo frames
  std::uint64_t readIndex_ = 0;
  std::uint64_t queued_ = 0;
};

PanNode::PanNode(Engine& engine, unsigned channels, SteamAudio const* steam,
                 std::atomic<bool> const* binaural)
    : Node(engine, channels, 2),
      binaural_(binaural),
      rate_(static_cast<float>(engine.rate())),
      steam_(steam) {
  if (!steam_) return;
  effectsReady_ = true;
  for (unsigned c = 0; c < channels; ++c) {
    channel_[c].a = steam_->createEffect();
    channel_[c].b = steam_->createEffect();
    effectsReady_ = effectsReady_ && channel_[c].a && channel_[c].b;
  }
}

PanNode::~PanNode() {
  if (!steam_) return;
  for (Channel& c : channel_) {
    steam_->releaseEffect(c.a);
    steam_->releaseEffect(c.b);
  }
}

bool PanNode::process(float const* in, std::uint32_t inFrames, float* out, std::uint32_t outFrames) {
  float p = pan.load(std::memory_order_relaxed);
  if (!smoothing_) {
    smoothedPan_ = p;
    coefficient_ = 1.0f - std::exp(-1.0f / (rate_ * 0.01f));
    smoothing_ = true;
  } else if (!std::isfinite(smoothedPan_)) {
    smoothedPan_ = p;
  }
  Distance d;
  float distance = inputChannels() == 1 ? this->distance.load(std::memory_order_relaxed) : 1.0f;
  if (distance > 1.0f) {
    d.on = true;
    d.gain = 1.0f / ((distance - 1.0f) * 0.3f + 1.0f);
    float cutoff = 18000.0f / ((distance - 1.0f) * 0.12f + 1.0f);
    d.follow = 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * cutoff / rate_);
  }
  bool binaural = effectsReady_ && binaural_ && binaural_->load(std::memory_order_relaxed);
  if (!binaural) {
    rendering_ = false;
    return processPlain(in, inFrames, out, outFrames, p, d);
  }
  processBinaural(in, inFrames, out, outFrames, p, d);
  return true;
}

bool PanNode::processPlain(float const* in, std::uint32_t inFrames, float* out,
                           std::uint32_t outFrames, float p, Distance const& d) {
  if (inputChannels() == 2) {
    if (inFrames == 0) return false;
    std::copy(in, in + std::size_t{outFrames} * 2, out);
    return true;
  }
  if (inFrames == 0 && (!d.on || lowpass_ == 0.0f)) {
    for (std::uint32_t f = 0; f < outFrames && smoothedPan_ != p; ++f)
      smoothedPan_ = follow(smoothedPan_, p);
    return false;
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
    float x = f < inFrames ? in[f] : 0.0f;
    if (d.on) x = filter(x, d, lowpass);
    out[2 * f] = x * left;
    out[2 * f + 1] = x * right;
  }
  smoothedPan_ = smoothed;
  lowpass_ = std::fabs(lowpass) < 1e-20f ? 0.0f : lowpass;
  return true;
}

// The output runs 64 frames behind the input: each entry into binaural mode
// starts with 64 frames of silence queued, and every 64th input frame
// completes a block that is rendered and queued behind them.
void PanNode::processBinaural(float const* in, std::uint32_t inFrames, float* out,
                              std::uint32_t outFrames, float p, Distance const& d) {
  if (!rendering_) {
    for (unsigned c = 0; c < inputChannels(); ++c) {
      steam_->reset(channel_[c].a);
      steam_->reset(channel_[c].b);
    }
    filled_ = 0;
    ring_.fill(0.0f);
    readIndex_ = 0;
    queued_ = kFrames;
    rendering_ = true;
  }
  unsigned const channels = inputChannels();
  float smoothed = smoothedPan_;
  float lowpass = lowpass_;
  for (std::uint32_t f = 0; f < outFrames; ++f) {
    for (unsigned c = 0; c < channels; ++c) {
      float x = f < inFrames ? in[std::size_t{f} * channels + c] : 0.0f;
      channel_[c].input[filled_] = d.on ? filter(x, d, lowpass) : x;
    }
    if (smoothed != p) smoothed = follow(smoothed, p);
    if (++filled_ == kFrames) {
      renderBlock(smoothed);
      filled_ = 0;
    }
    out[2 * f] = ring_[2 * readIndex_];
    out[2 * f + 1] = ring_[2 * readIndex_ + 1];
    readIndex_ = (readIndex_ + 1) % kRing;
    --queued_;
  }
  smoothedPan_ = smoothed;
  lowpass_ = std::fabs(lowpass) < 1e-20f ? 0.0f : lowpass;
}

void PanNode::renderBlock(float pan) {
  block_.fill(0.0f);
  if (inputChannels() == 1) {
    renderChannel(channel_[0], pan);
  } else {
    // A stereo pair of loudspeakers at 30 degrees left and right.
    renderChannel(channel_[0], -1.0f / 3.0f);
    renderChannel(channel_[1], 1.0f / 3.0f);
  }
  std::uint64_t start = readIndex_ + queued_;
  for (unsigned i = 0; i < kFrames; ++i) {
    std::uint64_t at = (start + i) % kRing;
    ring_[2 * at] = block_[i];
    ring_[2 * at + 1] = block_[kFrames + i];
  }
  queued_ += kFrames;
}

// Pan 0 is ahead, 1 right, -1 left, +-2 behind. A direction and its mirror
// image with the ears swapped are averaged, which keeps the rendering
// symmetric between left and right.
void PanNode::renderChannel(Channel& channel, float pan) {
  float angle = pan * std::numbers::pi_v<float> / 2.0f;
  float x = std::sin(angle);
  float z = -std::cos(angle);
  steam_->render(channel.a, {x, 0.0f, z}, channel.input.data(), channel.aLeft.data(),
                 channel.aRight.data());
  steam_->render(channel.b, {-x, 0.0f, z}, channel.input.data(), channel.bLeft.data(),
                 channel.bRight.data());
  for (unsigned i = 0; i < kFrames; ++i) {
    block_[i] += (channel.aLeft[i] + channel.bRight[i]) / 2.0f;
    block_[kFrames + i] += (channel.aRight[i] + channel.bLeft[i]) / 2.0f;
  }
}

}  // namespace audio

Panner::Panner(audio::Engine* engine, SteamAudio const* steam, std::atomic<bool> const* binaural,
               int channels) {
  if (engine)
    node_ = audio::makeNode<audio::PanNode>(*engine, channels == 2 ? 2u : 1u, steam, binaural);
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
