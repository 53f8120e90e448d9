#pragma once
// Turns decoded audio of any rate and channel count into float stereo at the
// engine's rate, piece by piece (libsoxr keeps the filter state between
// pieces). Player thread only.

#include <cstddef>
#include <memory>
#include <vector>

#include "audio/resampler.h"

namespace orv {

class StereoConverter {
 public:
  // Null when the resampler cannot be made for these rates.
  static std::unique_ptr<StereoConverter> make(unsigned inRate, unsigned inChannels, unsigned outRate);
  StereoConverter(StereoConverter const&) = delete;
  StereoConverter& operator=(StereoConverter const&) = delete;

  unsigned inRate() const { return inRate_; }
  unsigned inChannels() const { return inChannels_; }

  // Converts `frames` interleaved frames; `out` is replaced by the stereo
  // frames that came out (the resampler may hold a few back until later).
  void convert(float const* in, std::size_t frames, std::vector<float>& out);

 private:
  StereoConverter(unsigned inRate, unsigned inChannels, std::unique_ptr<audio::Resampler> resampler)
      : inRate_(inRate), inChannels_(inChannels), resampler_(std::move(resampler)) {}

  unsigned inRate_;
  unsigned inChannels_;
  std::unique_ptr<audio::Resampler> resampler_;  // null when the rates are equal
  std::vector<float> stereo_;
};

}  // namespace orv
