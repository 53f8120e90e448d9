#pragma once
// A live mono voice at 48 kHz that the mixing thread pulls from its producer
// (a voice chat's jitter buffer) in blocks of exactly 480 frames (10 ms),
// whatever the size of the engine's reads, converted to the engine's rate
// with libsoxr when that differs. The producer's pull runs on the mixing
// thread and must not allocate, lock, log or wait; so does everything here
// once the first few blocks have passed.

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/data_source.h"
#include "audio/resampler.h"

namespace orv::audio {

class Pull {
 public:
  virtual ~Pull() = default;
  // Mixing thread: writes exactly `frames` mono frames at 48 kHz, silence
  // where it has nothing to play.
  virtual void pull(float* out, unsigned frames) = 0;
};

class PullSource final : public DataSource {
 public:
  static constexpr unsigned kRate = 48000;
  static constexpr unsigned kBlock = 480;

  // `rate` is the engine's. The source shares the producer, so whichever of
  // the two goes last frees it (on the main thread: a retired source is
  // freed by the engine's commit).
  PullSource(std::shared_ptr<Pull> pull, unsigned rate);

  unsigned channels() const override { return 1; }
  unsigned sampleRate() const override { return rate_; }
  // Always `frames`: a live voice never ends.
  std::uint64_t read(float* out, std::uint64_t frames) override;

 private:
  // One block from the producer into ready_, converted.
  void refill();

  std::shared_ptr<Pull> pull_;
  unsigned rate_;
  std::unique_ptr<Resampler> resampler_;  // null at 48 kHz
  std::vector<float> block_;              // one pull
  std::vector<float> ready_;              // frames at the engine's rate not yet read
  std::size_t readyAt_ = 0;
  std::size_t readyLength_ = 0;
};

}  // namespace orv::audio
