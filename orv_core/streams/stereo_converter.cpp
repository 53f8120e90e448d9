#include "streams/stereo_converter.h"

#include <soxr.h>

namespace orv {

std::unique_ptr<StereoConverter> StereoConverter::make(unsigned inRate, unsigned inChannels, unsigned outRate) {
  if (inRate == 0 || inChannels == 0 || outRate == 0) return nullptr;
  soxr_t resampler = nullptr;
  if (inRate != outRate) {
    soxr_io_spec_t const io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t const quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    resampler = soxr_create(inRate, outRate, 2, &error, &io, &quality, nullptr);
    if (error || !resampler) return nullptr;
  }
  return std::unique_ptr<StereoConverter>(new StereoConverter(inRate, inChannels, outRate, resampler));
}

StereoConverter::~StereoConverter() {
  if (resampler_) soxr_delete(resampler_);
}

void StereoConverter::convert(float const* in, std::size_t frames, std::vector<float>& out) {
  // Mono goes to both sides; of more channels the first two (front left and
  // right) are kept.
  std::vector<float>& stereo = resampler_ ? stereo_ : out;
  stereo.resize(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    float const* frame = in + i * inChannels_;
    stereo[2 * i] = frame[0];
    stereo[2 * i + 1] = inChannels_ == 1 ? frame[0] : frame[1];
  }
  if (!resampler_) return;

  out.clear();
  // Nothing to pass: an empty input pointer would tell soxr the stream ended.
  if (frames == 0) return;
  std::size_t used = 0;
  for (;;) {
    std::size_t const room = (frames - used) * outRate_ / inRate_ + 64;
    std::size_t const at = out.size() / 2;
    out.resize((at + room) * 2);
    std::size_t taken = 0;
    std::size_t made = 0;
    soxr_error_t const error =
        soxr_process(resampler_, stereo.data() + used * 2, frames - used, &taken, out.data() + at * 2, room, &made);
    out.resize((at + made) * 2);
    used += taken;
    // Done once all input went in and the output had room to spare.
    if (error || (used == frames && made < room) || (taken == 0 && made == 0)) break;
  }
}

}  // namespace orv
