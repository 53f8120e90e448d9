/*
 * Each piece is first brought to two channels at its own rate and only then resampled, so the
 * resampler is made for two channels whatever the input has. With equal rates that second step is
 * left out.
 */
#include "streams/stereo_converter.h"

namespace orv {

std::unique_ptr<StereoConverter> StereoConverter::make(unsigned inRate, unsigned inChannels, unsigned outRate) {
  if (inRate == 0 || inChannels == 0 || outRate == 0) return nullptr;
  std::unique_ptr<audio::Resampler> resampler;
  if (inRate != outRate) {
    resampler = std::make_unique<audio::Resampler>(2, inRate, outRate);
    if (!resampler->ok()) return nullptr;
  }
  return std::unique_ptr<StereoConverter>(new StereoConverter(inRate, inChannels, std::move(resampler)));
}

void StereoConverter::convert(float const* in, std::size_t frames, std::vector<float>& out) {
  // Mono goes to both sides; of more channels the first two (front left and
  // right) are kept.
  std::vector<float>& stereo = resampler_ ? stereo_ : out;
  // Without a resampler this is the caller's `out` itself, so `in` must not point into it.
  stereo.resize(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    float const* frame = in + i * inChannels_;
    stereo[2 * i] = frame[0];
    stereo[2 * i + 1] = inChannels_ == 1 ? frame[0] : frame[1];
  }
  if (!resampler_) return;
  out.clear();
  resampler_->process(stereo.data(), frames, out);
}

}  // namespace orv
