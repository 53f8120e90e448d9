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
    float pan = NAN;  // the pan that `direction` is for
    phonon::Vector3 direction{};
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
  void applyEffects(Channel& channel, float pan);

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

namespace {

// The linear balance of a followed pan, behind folded to the front.
void balance(float q, float& left, float& right) {
  if (q > 1.0f) q = q >= 2.0f ? 0.0f : 2.0f - q;
  if (q < -1.0f) q = q <= -2.0f ? 0.0f : -2.0f - q;
  left = q > 0.0f ? 1.0f - q : 1.0f;
  right = q < 0.0f ? 1.0f + q : 1.0f;
}

// Frames [from, to) of a mono input (silence from inFrames on) times `left`
// and `right` into a stereo output.
void spread(float const* __restrict in, std::uint32_t inFrames, float* __restrict out,
            std::uint32_t from, std::uint32_t to, float left, float right) {
  std::uint32_t const fed = std::clamp(inFrames, from, to);
  for (std::uint32_t f = from; f < fed; ++f) {
    out[2 * f] = in[f] * left;
    out[2 * f + 1] = in[f] * right;
  }
  std::fill(out + 2 * std::size_t{fed}, out + 2 * std::size_t{to}, 0.0f);
}

// The one-pole low-pass y += c (x - y), that is y = a y + c x with a = 1 - c,
// over frames [from, to) of a mono input (silence from inFrames on); each
// output goes to store(frame, y), and the last y is returned. Four frames a
// step, each computed from the y before the step: one multiply and one add
// a step wait for the step before, instead of one each a frame.
template <class Store>
float lowpass(float const* __restrict in, std::uint32_t inFrames, std::uint32_t from,
              std::uint32_t to, float c, float y, Store store) {
  float const a = 1.0f - c, a2 = a * a, a3 = a2 * a, a4 = a2 * a2;
  std::uint32_t f = from;
  for (std::uint32_t const fed = std::min(inFrames, to); f + 4 <= fed; f += 4) {
    float const s0 = c * in[f];
    float const s1 = a * s0 + c * in[f + 1];
    float const s2 = a * s1 + c * in[f + 2];
    float const s3 = a * s2 + c * in[f + 3];
    float const y0 = a * y + s0, y1 = a2 * y + s1, y2 = a3 * y + s2;
    y = a4 * y + s3;
    store(f, y0);
    store(f + 1, y1);
    store(f + 2, y2);
    store(f + 3, y);
  }
  for (; f < to; ++f) {
    y = a * y + c * (f < inFrames ? in[f] : 0.0f);
    store(f, y);
  }
  return y;
}

}  // namespace

// While the pan glides, frame by frame; once it has arrived, the rest of the
// block in one pass at fixed gains.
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
  std::uint32_t f = 0;
  if (smoothed != p) {
    for (; f < outFrames && smoothed != p; ++f) {
      smoothed = follow(smoothed, p);
      balance(smoothed, left, right);
      float x = f < inFrames ? in[f] : 0.0f;
      if (d.on) x = filter(x, d, lowpass);
      out[2 * f] = x * left;
      out[2 * f + 1] = x * right;
    }
  }
  balance(smoothed, left, right);
  if (d.on) {
    float const l = d.gain * left, r = d.gain * right;
    lowpass = audio::lowpass(in, inFrames, f, outFrames, d.follow, lowpass,
                             [out, l, r](std::uint32_t i, float y) {
                               out[2 * i] = y * l;
                               out[2 * i + 1] = y * r;
                             });
  } else {
    spread(in, inFrames, out, f, outFrames, left, right);
  }
  smoothedPan_ = smoothed;
  lowpass_ = std::fabs(lowpass) < 1e-20f ? 0.0f : lowpass;
  return true;
}

// The output runs 64 frames behind the input: each entry into binaural mode
// starts with 64 frames of silence queued, and every 64th input frame
// completes a block that is rendered and queued behind them. The block is
// filled, rendered and read out in stretches that end on its 64th frame, so
// that a stretch of the ring never wraps (the read position stays in step
// with the filling, 64 frames ahead of it).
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
  for (std::uint32_t f = 0; f < outFrames;) {
    std::uint32_t const n = std::min(outFrames - f, kFrames - filled_);
    std::uint32_t const fed = std::clamp(inFrames, f, f + n);
    if (d.on) {  // a mono panner
      float* input = channel_[0].input.data() + filled_;
      float const gain = d.gain;
      lowpass = audio::lowpass(in, inFrames, f, f + n, d.follow, lowpass,
                               [input, gain, f](std::uint32_t i, float y) {
                                 input[i - f] = gain * y;
                               });
    } else {
      for (unsigned c = 0; c < channels; ++c) {
        float* input = channel_[c].input.data() + filled_;
        for (std::uint32_t i = f; i < fed; ++i) input[i - f] = in[std::size_t{i} * channels + c];
        std::fill(input + (fed - f), input + n, 0.0f);
      }
    }
    for (std::uint32_t i = 0; i < n && smoothed != p; ++i) smoothed = follow(smoothed, p);
    filled_ += n;
    if (filled_ == kFrames) {
      renderBlock(smoothed);
      filled_ = 0;
    }
    float const* queued = ring_.data() + 2 * readIndex_;
    std::copy(queued, queued + 2 * std::size_t{n}, out + 2 * std::size_t{f});
    readIndex_ = (readIndex_ + n) % kRing;
    queued_ -= n;
    f += n;
  }
  smoothedPan_ = smoothed;
  lowpass_ = std::fabs(lowpass) < 1e-20f ? 0.0f : lowpass;
}

// The block's averages of each direction and its mirror image go straight
// into the ring, where blocks start on a multiple of 64 frames.
void PanNode::renderBlock(float pan) {
  float* at = &ring_[2 * ((readIndex_ + queued_) % kRing)];
  Channel const& first = channel_[0];
  if (inputChannels() == 1) {
    applyEffects(channel_[0], pan);
    for (unsigned i = 0; i < kFrames; ++i) {
      at[2 * i] = (first.aLeft[i] + first.bRight[i]) / 2.0f;
      at[2 * i + 1] = (first.aRight[i] + first.bLeft[i]) / 2.0f;
    }
  } else {
    // A stereo pair of loudspeakers at 30 degrees left and right.
    applyEffects(channel_[0], -1.0f / 3.0f);
    applyEffects(channel_[1], 1.0f / 3.0f);
    Channel const& second = channel_[1];
    for (unsigned i = 0; i < kFrames; ++i) {
      at[2 * i] =
          (first.aLeft[i] + first.bRight[i]) / 2.0f + (second.aLeft[i] + second.bRight[i]) / 2.0f;
      at[2 * i + 1] =
          (first.aRight[i] + first.bLeft[i]) / 2.0f + (second.aRight[i] + second.bLeft[i]) / 2.0f;
    }
  }
  queued_ += kFrames;
}

// Pan 0 is ahead, 1 right, -1 left, +-2 behind. A direction and its mirror
// image with the ears swapped are rendered, to be averaged, which keeps the
// rendering symmetric between left and right.
void PanNode::applyEffects(Channel& channel, float pan) {
  if (pan != channel.pan) {
    float angle = pan * std::numbers::pi_v<float> / 2.0f;
    channel.direction = {std::sin(angle), 0.0f, -std::cos(angle)};
    channel.pan = pan;
  }
  phonon::Vector3 const d = channel.direction;
  steam_->render(channel.a, d, channel.input.data(), channel.aLeft.data(), channel.aRight.data());
  steam_->render(channel.b, {-d.x, d.y, d.z}, channel.input.data(), channel.bLeft.data(),
                 channel.bRight.data());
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
