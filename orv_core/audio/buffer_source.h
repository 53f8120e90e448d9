#pragma once
// A data source over samples in shared memory (float or 16-bit, interleaved),
// read in place without a copy, with an optional loop range. The memory is
// kept alive by `owner` and released with the source on the main thread.

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/data_source.h"

namespace orv::audio {

class BufferSource final : public DataSource {
 public:
  BufferSource(std::shared_ptr<void const> owner, float const* samples, std::uint64_t frames,
               unsigned channels, unsigned rate);
  BufferSource(std::shared_ptr<void const> owner, short const* samples, std::uint64_t frames,
               unsigned channels, unsigned rate);

  unsigned channels() const override { return channels_; }
  unsigned sampleRate() const override { return rate_; }
  std::uint64_t read(float* out, std::uint64_t frames) override;
  bool seek(std::uint64_t frame) override;
  std::uint64_t length() const override { return frames_; }
  void setLooping(bool looping) override;

  // Main thread: while looping, playback that reaches `end` goes on at
  // `begin`. An empty or out-of-range range loops the whole buffer.
  void setLoopRange(std::uint64_t begin, std::uint64_t end);

 private:
  void copy(float* out, std::uint64_t from, std::uint64_t count) const;

  std::shared_ptr<void const> owner_;
  float const* floats_ = nullptr;
  short const* shorts_ = nullptr;
  std::uint64_t frames_;
  unsigned channels_;
  unsigned rate_;
  std::atomic<bool> looping_{false};
  std::atomic<std::uint64_t> loopBegin_{0};
  std::atomic<std::uint64_t> loopEnd_{0};
  std::uint64_t cursor_ = 0;  // audio thread
};

}  // namespace orv::audio
