#pragma once
// A streaming sample-rate converter (libsoxr, high quality, one thread) for
// interleaved float frames fed in pieces. process and drain allocate; convert
// writes into the caller's memory and, once the converter's own buffers have
// grown to the size of the pieces fed (the first few calls), allocates
// nothing, so the mixing thread may use it.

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
  // Converts `frames` input frames into at most `room` frames at `out`;
  // returns the frames written. Room for the converted input is the caller's
  // to give: input that would not fit is not taken.
  std::size_t convert(float const* in, std::size_t frames, float* out, std::size_t room);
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
