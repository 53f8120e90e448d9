#pragma once
// A streaming sample-rate converter (libsoxr, high quality) for interleaved
// float frames fed in pieces. Not for the audio thread: it allocates.

#include <cstddef>
#include <vector>

typedef struct soxr* soxr_t;

namespace orv::audio {

class Resampler {
 public:
  Resampler(unsigned channels, unsigned from, unsigned to);
  ~Resampler();
  Resampler(Resampler const&) = delete;
  Resampler& operator=(Resampler const&) = delete;

  bool ok() const { return soxr_ != nullptr; }
  // Converts `frames` input frames and appends what comes out to `out`.
  void process(float const* in, std::size_t frames, std::vector<float>& out);
  // Appends what the converter still holds at the end of the stream; after
  // it, clear() before converting again.
  void drain(std::vector<float>& out);
  // Forgets the stream so far (after a seek).
  void clear();

 private:
  void run(float const* in, std::size_t frames, std::vector<float>& out);

  unsigned channels_;
  double ratio_;
  soxr_t soxr_ = nullptr;
};

}  // namespace orv::audio
