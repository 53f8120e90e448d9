#include "audio/resampler.h"

#include <soxr.h>

namespace orv::audio {

Resampler::Resampler(unsigned channels, unsigned from, unsigned to)
    : channels_(channels), ratio_(from ? static_cast<double>(to) / from : 0.0) {
  if (channels == 0 || from == 0 || to == 0) return;
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  // Never helper threads: the mixing thread must not wait for others.
  soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  soxr_ = soxr_create(from, to, channels, &error, &io, &quality, &runtime);
  if (error) soxr_ = nullptr;
}

Resampler::~Resampler() {
  if (soxr_) soxr_delete(soxr_);
}

void Resampler::process(float const* in, std::size_t frames, std::vector<float>& out) {
  if (soxr_ && frames > 0) run(in, frames, out);
}

std::size_t Resampler::convert(float const* in, std::size_t frames, float* out, std::size_t room) {
  if (!soxr_) return 0;
  // soxr takes only as much input as the room left can hold once converted.
  std::size_t used = 0;
  std::size_t written = 0;
  while (used < frames && written < room) {
    std::size_t took = 0;
    std::size_t made = 0;
    soxr_process(soxr_, in + used * channels_, frames - used, &took, out + written * channels_, room - written,
                 &made);
    used += took;
    written += made;
    if (took == 0 && made == 0) break;
  }
  return written;
}

void Resampler::drain(std::vector<float>& out) {
  if (soxr_) run(nullptr, 0, out);
}

void Resampler::clear() {
  if (soxr_) soxr_clear(soxr_);
}

// With no input, soxr gives out its tail over several calls until nothing is left.
void Resampler::run(float const* in, std::size_t frames, std::vector<float>& out) {
  std::size_t capacity = static_cast<std::size_t>(static_cast<double>(frames) * ratio_) + 256;
  std::size_t used = 0;
  do {
    std::size_t at = out.size();
    out.resize(at + capacity * channels_);
    std::size_t took = 0;
    std::size_t made = 0;
    soxr_process(soxr_, in ? in + used * channels_ : nullptr, frames - used, &took, &out[at],
                 capacity, &made);
    out.resize(at + made * channels_);
    used += took;
    if (took == 0 && made == 0) break;
  } while (!in || used < frames);
}

}  // namespace orv::audio
