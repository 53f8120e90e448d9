#pragma once
// The playing voice of a sound: reads a data source, converts its rate (the
// source's rate to the engine's, times the pitch) and its channels (mono to
// both sides at full level, stereo to mono as the average), applies the
// volume (smoothed), the fade and the balance pan, and starts at an exact
// engine frame when scheduled.
//
// The main thread only stores requests into atomics; the audio thread applies
// them at its next block. play() and stop() show in isPlaying() at once.

#include <atomic>
#include <cstdint>
#include <vector>

#include "audio/gain_ramp.h"
#include "audio/node.h"

namespace orv::audio {

class DataSource;

// The audio thread meets the main thread only through these.
static_assert(std::atomic<float>::is_always_lock_free &&
              std::atomic<std::uint64_t>::is_always_lock_free &&
              std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

class SoundNode final : public Node {
 public:
  // `source` must outlive the node; outputChannels is 1 or 2.
  SoundNode(Engine& engine, DataSource& source, unsigned outputChannels);

  // Main thread.
  void play();
  void stop();  // stops and rewinds to frame 0
  bool isPlaying() const { return (state_.load(std::memory_order_acquire) & kPlaying) != 0; }
  bool atEnd() const { return (state_.load(std::memory_order_acquire) & kAtEnd) != 0; }
  void seek(std::uint64_t frame);
  void setStartFrame(std::uint64_t frame);  // start no earlier than this engine frame
  std::uint64_t startFrame() const { return startFrame_.load(std::memory_order_relaxed); }
  void setVolume(float volume);
  void setPan(float pan);      // balance: >0 scales the left side by 1 - pan
  void setPitch(float pitch);  // playback-rate factor, > 0
  void fadeTo(float level, std::uint64_t frames);
  DataSource& source() const { return source_; }

  bool process(float const* in, std::uint32_t inFrames, float* out,
               std::uint32_t outFrames) override;

 private:
  static constexpr std::uint64_t kNoSeek = ~std::uint64_t{0};
  // state_: these two bits, and above them a count of the main thread's
  // changes, so that the audio thread never undoes a change it did not see.
  static constexpr std::uint32_t kPlaying = 1;
  static constexpr std::uint32_t kAtEnd = 2;
  static constexpr std::uint32_t kChange = 4;
  static constexpr std::uint32_t kScratchFrames = 256;

  // Audio thread.
  void applyRequests(bool playing);
  // Main thread: state = (state with `set` and without `clear`), as a new change.
  void change(std::uint32_t set, std::uint32_t clear);
  std::uint32_t render(float* out, std::uint32_t frames);
  std::uint32_t pull(float* out, std::uint32_t frames);
  std::uint32_t pullResampled(float* out, std::uint32_t frames, double step);
  bool nextInputFrame();  // the next source frame into following_
  void finish(std::uint32_t seen);

  DataSource& source_;
  unsigned sourceChannels_;

  // Requests from the main thread.
  std::atomic<std::uint32_t> state_{0};
  std::atomic<std::uint64_t> seekTo_{kNoSeek};
  std::atomic<std::uint64_t> startFrame_{0};
  std::atomic<float> volume_{1.0f};
  std::atomic<float> pan_{0.0f};
  std::atomic<float> pitch_{1.0f};
  std::atomic<float> fadeLevel_{1.0f};
  std::atomic<std::uint64_t> fadeFrames_{0};
  std::atomic<std::uint32_t> fadeRequests_{0};

  // Audio-thread state.
  GainRamp volumeRamp_;
  GainRamp fadeRamp_;
  std::uint32_t fadeSeen_ = 0;
  std::vector<float> lookahead_;  // resampling: source frames read ahead
  std::uint32_t aheadPos_ = 0;
  std::uint32_t aheadLen_ = 0;
  float previous_[2] = {0, 0};
  float following_[2] = {0, 0};
  double phase_ = 0.0;
  bool followingValid_ = false;
  bool primed_ = false;      // resampling has begun since the last seek
  bool sourceDone_ = false;  // the source gave its last frame
};

}  // namespace orv::audio
