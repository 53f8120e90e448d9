#include "audio/reverb.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "audio/engine.h"

namespace orv {

namespace audio {

namespace {

// The Taps room.
constexpr unsigned kTapCount = 360;  // per side
constexpr double kFirstTap = 0.012;
constexpr double kLastTap = 1.6;  // also the length of the delay lines
constexpr double kDecay = 1.5;    // to -60 dB
constexpr double kDarkAfter = 0.15;
constexpr double kTapsLowCut = 350.0;
constexpr double kBrightCut = 4500.0;
constexpr double kDarkCut = 1800.0;
constexpr double kTapEnergy = 0.03;  // sum of squared tap gains per side
constexpr std::uint32_t kLeftSeed = 1009;
constexpr std::uint32_t kRightSeed = 2003;

// The Combs room.
constexpr float kCombFeedback = 0.84f;
constexpr float kCombDamping = 0.4f;
constexpr float kLateLevel = 0.05f;
constexpr float kLateInput = 0.015f;
constexpr float kAllPassFeedback = 0.5f;
constexpr double kPreDelay = 0.03;
constexpr double kCombsLowCut = 180.0;
constexpr double kEarlyLine = 0.06;
constexpr std::array<double, 6> kEarlyLeft = {0.007, 0.011, 0.017, 0.023, 0.031, 0.041};
constexpr std::array<double, 6> kEarlyRight = {0.009, 0.013, 0.019, 0.027, 0.037, 0.047};
constexpr std::array<float, 6> kEarlyGain = {0.07f, 0.06f, 0.05f, 0.04f, 0.03f, 0.02f};
// Freeverb's tunings at 44100 Hz; the right side adds kStereoSpread.
constexpr std::array<std::uint32_t, 8> kCombTuning = {1116, 1188, 1277, 1356,
                                                      1422, 1491, 1557, 1617};
constexpr std::array<std::uint32_t, 4> kAllPassTuning = {556, 441, 341, 225};
constexpr std::uint32_t kStereoSpread = 23;

constexpr double kFade = 0.05;       // seconds of the wet ramp
constexpr double kIdleAfter = 2.0;   // seconds after the longest tail
constexpr float kTiny = 1e-20f;      // filter states below this are flushed to 0

float onePole(double cutoff, double rate) {
  return static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * cutoff / rate));
}

std::size_t tuned(std::uint32_t frames, double rate) {
  return std::max<std::size_t>(1, static_cast<std::size_t>(frames * rate / 44100.0));
}

// The input frame f; silence beyond the input.
std::pair<float, float> dry(float const* in, std::uint32_t inFrames, std::uint32_t f) {
  if (f >= inFrames) return {0.0f, 0.0f};
  return {in[2 * f], in[2 * f + 1]};
}

void flush(float& state) {
  if (std::fabs(state) < kTiny) state = 0.0f;
}

struct Tap {
  std::uint32_t delay;  // frames
  float gain;
  bool dark;
};

// Taps drawn from a seeded generator, growing denser with time and decaying
// by 60 dB over kDecay, scaled to kTapEnergy.
std::vector<Tap> makeTaps(std::uint32_t seed, double rate) {
  std::mt19937 random(seed);
  auto uniform = [&random] {  // the canonical double of 64 bits
    double a = random();
    double b = random();
    return (a + b * 0x1p32) * 0x1p-64;
  };
  std::vector<Tap> taps;
  std::vector<double> gains;
  taps.reserve(kTapCount);
  gains.reserve(kTapCount);
  double energy = 0.0;
  for (unsigned i = 0; i < kTapCount; ++i) {
    double t = kFirstTap + std::sqrt(uniform()) * (kLastTap - kFirstTap);
    double g = (kFirstTap / t) * std::exp(-6.9 * t / kDecay);
    if (uniform() < 0.5) g = -g;
    taps.push_back({static_cast<std::uint32_t>(rate * t), 0.0f, t > kDarkAfter});
    gains.push_back(g);
    energy += g * g;
  }
  double scale = std::sqrt(kTapEnergy / std::max(energy, 1e-12));
  for (unsigned i = 0; i < kTapCount; ++i) taps[i].gain = static_cast<float>(gains[i] * scale);
  return taps;
}

}  // namespace

class ReverbNode final : public Node {
 public:
  explicit ReverbNode(Engine& engine);

  std::atomic<std::uint32_t> place{0};

  bool process(float const* in, std::uint32_t inFrames, float* out,
               std::uint32_t outFrames) override;

 private:
  struct Ring {
    std::vector<float> samples;
    std::size_t at = 0;
    float store = 0.0f;  // a comb's damping filter
  };

  void clear();
  float nextWet(float target) {
    wet_ = target > wet_ ? std::min(wet_ + wetStep_, target) : std::max(wet_ - wetStep_, target);
    return wet_;
  }
  void processTaps(float const* in, std::uint32_t inFrames, float* out, std::uint32_t frames,
                   float target);
  void processCombs(float const* in, std::uint32_t inFrames, float* out, std::uint32_t frames,
                    float target);

  std::uint32_t active_ = 1;

  // Combs room: 8 left then 8 right combs, 4 left then 4 right all-passes,
  // the early reflections read from a line behind a 180 Hz low cut.
  std::array<Ring, 16> combs_;
  std::array<Ring, 8> allPasses_;
  std::vector<float> early_;
  std::size_t earlyAt_ = 0;
  std::array<std::size_t, 6> earlyLeft_{};
  std::array<std::size_t, 6> earlyRight_{};
  std::size_t preDelay_;
  float c180_;
  float z180_ = 0.0f;

  // Taps room. The lines hold one processing block beyond the longest tap,
  // so that a whole block is written before its taps are read; behind their
  // end they repeat their first block, so that a tap's stretch of a block
  // never wraps.
  std::array<std::vector<Tap>, 2> taps_;
  std::vector<float> bright_;
  std::vector<float> dark_;
  std::size_t lineLength_;
  std::size_t write_ = 0;

  float wet_ = 0.0f;
  float wetStep_;
  float c350_, c4500_, c1800_;
  float s1_ = 0.0f, s2_ = 0.0f, s3_ = 0.0f, s4_ = 0.0f, s5_ = 0.0f;
  bool idle_ = true;
  std::uint64_t silent_ = 0;
  std::uint64_t idleAfter_;
};

ReverbNode::ReverbNode(Engine& engine) : Node(engine, 2, 2) {
  double const r = engine.rate();
  for (unsigned i = 0; i < 8; ++i) {
    combs_[i].samples.assign(tuned(kCombTuning[i], r), 0.0f);
    combs_[8 + i].samples.assign(tuned(kCombTuning[i] + kStereoSpread, r), 0.0f);
  }
  for (unsigned i = 0; i < 4; ++i) {
    allPasses_[i].samples.assign(tuned(kAllPassTuning[i], r), 0.0f);
    allPasses_[4 + i].samples.assign(tuned(kAllPassTuning[i] + kStereoSpread, r), 0.0f);
  }
  early_.assign(static_cast<std::size_t>(r * kEarlyLine) + 2, 0.0f);
  for (unsigned k = 0; k < 6; ++k) {
    earlyLeft_[k] = static_cast<std::size_t>(r * kEarlyLeft[k]);
    earlyRight_[k] = static_cast<std::size_t>(r * kEarlyRight[k]);
  }
  preDelay_ = static_cast<std::size_t>(r * kPreDelay);
  c180_ = onePole(kCombsLowCut, r);

  taps_[0] = makeTaps(kLeftSeed, r);
  taps_[1] = makeTaps(kRightSeed, r);
  lineLength_ = static_cast<std::size_t>(r * kLastTap) + 2 + Engine::kBlock;
  bright_.assign(lineLength_ + Engine::kBlock, 0.0f);
  dark_.assign(lineLength_ + Engine::kBlock, 0.0f);

  wetStep_ = static_cast<float>(1.0 / (r * kFade));
  c350_ = onePole(kTapsLowCut, r);
  c4500_ = onePole(kBrightCut, r);
  c1800_ = onePole(kDarkCut, r);
  idleAfter_ = static_cast<std::uint64_t>(r * (kLastTap + kIdleAfter));
}

// Empties the network when the room changes or the node wakes; positions,
// the wet level and the silent count stay.
void ReverbNode::clear() {
  std::fill(bright_.begin(), bright_.end(), 0.0f);
  std::fill(dark_.begin(), dark_.end(), 0.0f);
  s1_ = s2_ = s3_ = s4_ = s5_ = 0.0f;
  for (Ring& c : combs_) {
    std::fill(c.samples.begin(), c.samples.end(), 0.0f);
    c.store = 0.0f;
  }
  for (Ring& a : allPasses_) std::fill(a.samples.begin(), a.samples.end(), 0.0f);
  std::fill(early_.begin(), early_.end(), 0.0f);
  z180_ = 0.0f;
}

bool ReverbNode::process(float const* in, std::uint32_t inFrames, float* out,
                         std::uint32_t outFrames) {
  std::uint32_t p = place.load(std::memory_order_relaxed);
  if (p != 0) {
    bool empty = idle_ || p != active_;
    active_ = p;
    idle_ = false;
    if (empty) clear();
    silent_ = 0;
  } else if (idle_) {
    if (inFrames == 0) return false;
    std::memcpy(out, in, sizeof(float) * 2 * outFrames);
    return true;
  } else if (wet_ == 0.0f) {
    silent_ += outFrames;
    if (silent_ > idleAfter_) {
      idle_ = true;
      silent_ = 0;
    }
  } else {
    silent_ = 0;
  }
  float target = p != 0 ? 1.0f : 0.0f;
  if (active_ == 2) {
    processCombs(in, inFrames, out, outFrames, target);
  } else {
    processTaps(in, inFrames, out, outFrames, target);
  }
  return true;
}

namespace {

// sum[i] += the gain of each tap times its line from its start, for i < frames;
// four taps a pass over the sum.
void addTaps(float* __restrict sum, std::uint32_t frames, float const* const* starts,
             float const* gains, std::size_t count) {
  std::size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    float const* __restrict a = starts[k];
    float const* __restrict b = starts[k + 1];
    float const* __restrict c = starts[k + 2];
    float const* __restrict d = starts[k + 3];
    float const ga = gains[k], gb = gains[k + 1], gc = gains[k + 2], gd = gains[k + 3];
    for (std::uint32_t i = 0; i < frames; ++i) sum[i] += ga * a[i] + gb * b[i] + gc * c[i] + gd * d[i];
  }
  for (; k < count; ++k) {
    float const* __restrict a = starts[k];
    float const g = gains[k];
    for (std::uint32_t i = 0; i < frames; ++i) sum[i] += g * a[i];
  }
}

}  // namespace

// Low cut at 350 Hz (two stages), then a bright line (4500 Hz) and a dark one
// (1800 Hz, two stages); each output side adds its 360 taps, the early ones
// from the bright line and the later ones from the dark. The sums of the
// taps are made in the engine's scratch, then added to the dry input in one
// pass.
void ReverbNode::processTaps(float const* in, std::uint32_t inFrames, float* out,
                             std::uint32_t frames, float target) {
  float const c350 = c350_, c4500 = c4500_, c1800 = c1800_;
  float s1 = s1_, s2 = s2_, s3 = s3_, s4 = s4_, s5 = s5_;
  std::size_t const length = lineLength_;
  float* const bright = bright_.data();
  float* const dark = dark_.data();
  std::size_t w = write_;
  for (std::uint32_t f = 0; f < frames; ++f) {
    auto [left, right] = dry(in, inFrames, f);
    float x = (left + right) * 0.5f * nextWet(target);
    s1 += c350 * (x - s1);
    s2 += c350 * (s1 - s2);
    float h = x - s2;
    s3 += c4500 * (h - s3);
    s4 += c1800 * (h - s4);
    s5 += c1800 * (s4 - s5);
    bright[w] = s3;
    dark[w] = s5;
    if (w < Engine::kBlock) {
      bright[w + length] = s3;
      dark[w + length] = s5;
    }
    w = w + 1 == length ? 0 : w + 1;
  }
  float* const sums = engine().scratch();  // left, then right
  std::array<float const*, kTapCount> starts;
  std::array<float, kTapCount> gains;
  for (unsigned side = 0; side < 2; ++side) {
    std::vector<Tap> const& taps = taps_[side];
    for (std::size_t k = 0; k < taps.size(); ++k) {
      std::size_t from = (write_ + length - taps[k].delay) % length;
      starts[k] = (taps[k].dark ? dark : bright) + from;
      gains[k] = taps[k].gain;
    }
    float* sum = sums + side * Engine::kBlock;
    std::fill(sum, sum + frames, 0.0f);
    addTaps(sum, frames, starts.data(), gains.data(), taps.size());
  }
  float const* __restrict left = sums;
  float const* __restrict right = sums + Engine::kBlock;
  std::uint32_t const fed = std::min(inFrames, frames);
  for (std::uint32_t f = 0; f < fed; ++f) {
    out[2 * f] = in[2 * f] + left[f];
    out[2 * f + 1] = in[2 * f + 1] + right[f];
  }
  for (std::uint32_t f = fed; f < frames; ++f) {
    out[2 * f] = left[f];
    out[2 * f + 1] = right[f];
  }
  write_ = w;
  flush(s1);
  flush(s2);
  flush(s3);
  flush(s4);
  flush(s5);
  s1_ = s1, s2_ = s2, s3_ = s3, s4_ = s4, s5_ = s5;
}

// Freeverb's eight parallel combs and four serial all-passes per side behind
// a 30 ms pre-delay, with six early reflections per side.
void ReverbNode::processCombs(float const* in, std::uint32_t inFrames, float* out,
                              std::uint32_t frames, float target) {
  std::size_t const length = early_.size();
  auto behind = [length](std::size_t at, std::size_t delay) {
    return at >= delay ? at - delay : at + length - delay;
  };
  float const c180 = c180_;
  float z = z180_;
  std::size_t p = earlyAt_;
  for (std::uint32_t f = 0; f < frames; ++f) {
    auto [left, right] = dry(in, inFrames, f);
    float x = (left + right) * 0.5f * nextWet(target);
    z += c180 * (x - z);
    early_[p] = x - z;
    float earlyL = 0.0f, earlyR = 0.0f;
    for (unsigned k = 0; k < 6; ++k) {
      earlyL += kEarlyGain[k] * early_[behind(p, earlyLeft_[k])];
      earlyR += kEarlyGain[k] * early_[behind(p, earlyRight_[k])];
    }
    float v = early_[behind(p, preDelay_)] * kLateInput;
    std::array<float, 2> late{};
    for (unsigned c = 0; c < 16; ++c) {
      Ring& comb = combs_[c];
      float o = comb.samples[comb.at];
      comb.store = o * (1.0f - kCombDamping) + comb.store * kCombDamping;
      comb.samples[comb.at] = v + comb.store * kCombFeedback;
      if (++comb.at == comb.samples.size()) comb.at = 0;
      late[c / 8] += o;
    }
    for (unsigned a = 0; a < 8; ++a) {
      Ring& pass = allPasses_[a];
      float& signal = late[a / 4];
      float b = pass.samples[pass.at];
      pass.samples[pass.at] = signal + b * kAllPassFeedback;
      if (++pass.at == pass.samples.size()) pass.at = 0;
      signal = b - signal;
    }
    out[2 * f] = left + earlyL + late[0] * kLateLevel * 3.0f;
    out[2 * f + 1] = right + earlyR + late[1] * kLateLevel * 3.0f;
    p = p + 1 == length ? 0 : p + 1;
  }
  earlyAt_ = p;
  flush(z);
  z180_ = z;
  for (Ring& comb : combs_) flush(comb.store);
}

}  // namespace audio

Reverb::Reverb(audio::Engine* engine) {
  if (engine) node_ = audio::makeNode<audio::ReverbNode>(*engine);
}

Reverb::~Reverb() = default;

audio::Node* Reverb::node() { return node_.get(); }

void Reverb::setPlace(Place place) {
  if (node_) node_->place.store(static_cast<std::uint32_t>(place), std::memory_order_relaxed);
}

}  // namespace orv
