#include "audio/sound_node.h"

#include <algorithm>
#include <cstring>

#include "audio/data_source.h"
#include "audio/engine.h"

namespace orv::audio {

SoundNode::SoundNode(Engine& engine, DataSource& source, unsigned outputChannels)
    : Node(engine, 0, outputChannels),
      source_(source),
      sourceChannels_(std::clamp(source.channels(), 1u, Engine::kMaxChannels)),
      lookahead_(std::size_t{kScratchFrames} * sourceChannels_) {}

void SoundNode::change(std::uint32_t set, std::uint32_t clear) {
  std::uint32_t s = state_.load(std::memory_order_relaxed);
  while (!state_.compare_exchange_weak(s, ((s | set) & ~clear) + kChange, std::memory_order_release,
                                       std::memory_order_relaxed)) {
  }
}

// A sound at its end starts again from the beginning. The seek is stored
// before the state, which the audio thread reads first.
void SoundNode::play() {
  if (atEnd()) seekTo_.store(0, std::memory_order_relaxed);
  change(kPlaying, kAtEnd);
}

void SoundNode::stop() {
  seekTo_.store(0, std::memory_order_relaxed);
  change(0, kPlaying | kAtEnd);
}

void SoundNode::seek(std::uint64_t frame) {
  seekTo_.store(frame, std::memory_order_relaxed);
  change(0, kAtEnd);
}

void SoundNode::setStartFrame(std::uint64_t frame) {
  startFrame_.store(frame, std::memory_order_relaxed);
}

void SoundNode::setVolume(float volume) { volume_.store(volume, std::memory_order_relaxed); }
void SoundNode::setPan(float pan) { pan_.store(std::clamp(pan, -1.0f, 1.0f), std::memory_order_relaxed); }
void SoundNode::setPitch(float pitch) { pitch_.store(pitch, std::memory_order_relaxed); }

void SoundNode::fadeTo(float level, std::uint64_t frames) {
  fadeLevel_.store(level, std::memory_order_relaxed);
  fadeFrames_.store(frames, std::memory_order_relaxed);
  fadeRequests_.fetch_add(1, std::memory_order_release);
}

void SoundNode::applyRequests(bool playing) {
  std::uint64_t seek = seekTo_.exchange(kNoSeek, std::memory_order_acquire);
  if (seek != kNoSeek) {
    source_.seek(seek);
    primed_ = false;
    sourceDone_ = false;
    aheadPos_ = aheadLen_ = 0;
    phase_ = 0.0;
  }
  float volume = volume_.load(std::memory_order_relaxed);
  // A silent sound takes a new volume at once; a playing one glides to it.
  if (volume != volumeRamp_.target())
    volumeRamp_.rampTo(volume, playing ? engine().smoothingFrames() : 0);
  std::uint32_t fades = fadeRequests_.load(std::memory_order_acquire);
  if (fades != fadeSeen_) {
    fadeSeen_ = fades;
    std::uint64_t frames = fadeFrames_.load(std::memory_order_relaxed);
    fadeRamp_.rampTo(fadeLevel_.load(std::memory_order_relaxed),
                     static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, UINT32_MAX)));
  }
}

// The end is only marked when the main thread changed nothing since `seen`
// was read: a play or seek that came meanwhile wins.
void SoundNode::finish(std::uint32_t seen) {
  state_.compare_exchange_strong(seen, (seen & ~kPlaying) | kAtEnd, std::memory_order_release,
                                 std::memory_order_relaxed);
}

bool SoundNode::nextInputFrame() {
  if (aheadPos_ == aheadLen_) {
    aheadPos_ = 0;
    aheadLen_ = static_cast<std::uint32_t>(source_.read(lookahead_.data(), kScratchFrames));
    if (aheadLen_ == 0) return false;
  }
  float const* f = &lookahead_[std::size_t{aheadPos_} * sourceChannels_];
  ++aheadPos_;
  unsigned kept = std::min(sourceChannels_, 2u);
  std::copy(f, f + kept, following_);
  return true;
}

// Linear interpolation between the source frames around the play position;
// `previous_` is the frame at the position, `following_` the one after it.
std::uint32_t SoundNode::pullResampled(float* out, std::uint32_t frames, double step) {
  unsigned kept = std::min(sourceChannels_, 2u);
  if (!primed_) {
    primed_ = true;
    sourceDone_ = !nextInputFrame();
    if (sourceDone_) return 0;
    std::copy(following_, following_ + kept, previous_);
    followingValid_ = nextInputFrame();
    phase_ = 0.0;
  }
  std::uint32_t made = 0;
  while (made < frames && !sourceDone_) {
    float t = static_cast<float>(phase_);
    float* o = out + std::size_t{made} * sourceChannels_;
    for (unsigned c = 0; c < kept; ++c)
      o[c] = followingValid_ ? previous_[c] + (following_[c] - previous_[c]) * t : previous_[c];
    for (unsigned c = kept; c < sourceChannels_; ++c) o[c] = 0.0f;
    ++made;
    phase_ += step;
    while (phase_ >= 1.0 && !sourceDone_) {
      phase_ -= 1.0;
      if (!followingValid_) {
        sourceDone_ = true;
        break;
      }
      std::copy(following_, following_ + kept, previous_);
      followingValid_ = nextInputFrame();
    }
  }
  return made;
}

std::uint32_t SoundNode::pull(float* out, std::uint32_t frames) {
  float pitch = pitch_.load(std::memory_order_relaxed);
  unsigned rate = source_.sampleRate() ? source_.sampleRate() : engine().rate();
  double step = static_cast<double>(pitch) * rate / engine().rate();
  if (step == 1.0 && !primed_) {
    if (sourceDone_) return 0;
    auto got = static_cast<std::uint32_t>(source_.read(out, frames));
    sourceDone_ = got < frames;
    return got;
  }
  return pullResampled(out, frames, step);
}

namespace {

// Source frames (sc channels) to output frames (1 or 2 channels) with a gain
// per frame and the balance pan; `gain` is called once a frame.
template <class Gain>
void toOutput(float const* in, unsigned sc, float* out, unsigned oc, std::uint32_t frames, float left,
              float right, Gain gain) {
  if (oc == 2) {
    unsigned second = sc == 1 ? 0 : 1;
    for (std::uint32_t f = 0; f < frames; ++f) {
      float g = gain();
      float const* s = in + std::size_t{f} * sc;
      out[2 * f] = s[0] * g * left;
      out[2 * f + 1] = s[second] * g * right;
    }
  } else {
    float scale = 1.0f / static_cast<float>(sc);
    for (std::uint32_t f = 0; f < frames; ++f) {
      float g = gain();
      float const* s = in + std::size_t{f} * sc;
      float sum = 0.0f;
      for (unsigned c = 0; c < sc; ++c) sum += s[c];
      out[f] = sum * scale * g;
    }
  }
}

// The same at a steady gain, in loops without a branch that the compiler
// vectorises: `left` and `right` include the gain, `gain` alone is for a
// mono output.
void toOutputSteady(float const* __restrict in, unsigned sc, float* __restrict out, unsigned oc,
                    std::uint32_t frames, float left, float right, float gain) {
  if (oc == 2 && sc == 1) {
    for (std::uint32_t f = 0; f < frames; ++f) {
      out[2 * f] = in[f] * left;
      out[2 * f + 1] = in[f] * right;
    }
  } else if (oc == 2) {
    for (std::uint32_t f = 0; f < frames; ++f) {
      out[2 * f] = in[std::size_t{f} * sc] * left;
      out[2 * f + 1] = in[std::size_t{f} * sc + 1] * right;
    }
  } else if (sc == 1) {
    for (std::uint32_t f = 0; f < frames; ++f) out[f] = in[f] * gain;
  } else {
    toOutput(in, sc, out, oc, frames, 1.0f, 1.0f, [gain] { return gain; });
  }
}

}  // namespace

// The source's frames go through the engine's scratch, which is this node's
// for the call.
std::uint32_t SoundNode::render(float* out, std::uint32_t frames) {
  float* source = engine().scratch();
  std::uint32_t got = pull(source, frames);
  float pan = pan_.load(std::memory_order_relaxed);
  float left = pan > 0.0f ? 1.0f - pan : 1.0f;
  float right = pan < 0.0f ? 1.0f + pan : 1.0f;
  if (volumeRamp_.steady() && fadeRamp_.steady()) {
    float g = volumeRamp_.value() * fadeRamp_.value();
    toOutputSteady(source, sourceChannels_, out, outputChannels(), got, g * left, g * right, g);
  } else {
    toOutput(source, sourceChannels_, out, outputChannels(), got, left, right,
             [this] { return volumeRamp_.next() * fadeRamp_.next(); });
  }
  return got;
}

bool SoundNode::process(float const*, std::uint32_t, float* out, std::uint32_t frames) {
  // The state first: play() stores its rewind before it.
  std::uint32_t state = state_.load(std::memory_order_acquire);
  bool playing = (state & kPlaying) != 0;
  applyRequests(playing);
  if (!playing) return false;
  std::uint64_t now = engine().time();
  std::uint64_t start = startFrame_.load(std::memory_order_relaxed);
  std::uint32_t offset = 0;
  if (start > now) {
    if (start - now >= frames) return false;
    offset = static_cast<std::uint32_t>(start - now);
  }
  unsigned oc = outputChannels();
  std::memset(out, 0, sizeof(float) * oc * offset);
  std::uint32_t want = frames - offset;
  std::uint32_t got = render(out + std::size_t{offset} * oc, want);
  if (got < want) {
    std::memset(out + std::size_t{offset + got} * oc, 0, sizeof(float) * oc * (want - got));
    finish(state);
  }
  return true;
}

}  // namespace orv::audio
