#pragma once
// The playout of one voice: a one-second ring of decoded mono samples at
// 48 kHz, written by one producer thread (the network thread, or the capture
// thread for one's own voice) and read by the mixing thread without locks.
//
// Playout waits until a target delay is buffered, then plays until a read
// cannot be filled (an underrun) and waits again. An underrun that follows a
// packet closely (under 40 ms) means packets come late: the target grows by
// 10 ms, up to 120 ms. After more than 10 s without an underrun the target
// shrinks by 10 ms, down to 20 ms. It starts at 30 ms. When far more than the
// target is buffered (100 ms more), playout skips ahead to the target.

#include <atomic>
#include <cstdint>
#include <vector>

#include "audio/pull_source.h"
#include "voice/voice_clock.h"

namespace orv::voice {

class JitterBuffer final : public audio::Pull {
 public:
  static constexpr std::uint64_t kCapacity = 48000;  // samples: one second
  static constexpr std::int64_t kStartDelay = 1440;
  static constexpr std::int64_t kMinDelay = 960;
  static constexpr std::int64_t kMaxDelay = 5760;
  static constexpr std::int64_t kStep = 480;

  explicit JitterBuffer(Clock const& clock);

  // Producer: appends decoded samples. A block that would bring the buffered
  // amount above one second is dropped whole (false).
  bool push(float const* samples, int count);

  // Mixing thread: fills `frames` samples, silence where there is nothing
  // to play.
  void read(float* out, std::uint64_t frames);
  void pull(float* out, unsigned frames) override { read(out, frames); }

  // Any thread, for the log and tests.
  std::uint64_t buffered() const;
  std::int64_t targetDelay() const { return target_.load(std::memory_order_relaxed); }
  bool playing() const { return playing_.load(std::memory_order_relaxed); }

 private:
  Clock const& clock_;
  std::vector<float> ring_;
  std::atomic<std::uint64_t> write_{0};  // samples ever written; the producer's
  std::atomic<std::uint64_t> read_{0};   // samples ever read; the mixing thread's
  std::atomic<std::int64_t> lastPacketMs_{0};
  // The mixing thread's; atomic only so that other threads may look.
  std::atomic<bool> playing_{false};
  std::atomic<std::int64_t> target_{kStartDelay};
  std::int64_t cleanRun_ = 0;  // samples played since the last change of the target
};

}  // namespace orv::voice
