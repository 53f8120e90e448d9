#include "audio/pull_source.h"

#include <algorithm>
#include <cstring>

namespace orv::audio {

PullSource::PullSource(std::shared_ptr<Pull> pull, unsigned rate)
    : pull_(std::move(pull)), rate_(rate ? rate : kRate), block_(kBlock, 0.0f) {
  if (rate_ != kRate) {
    auto resampler = std::make_unique<Resampler>(1, kRate, rate_);
    if (resampler->ok()) resampler_ = std::move(resampler);
  }
  // A block converted, with room to spare for the converter's rounding.
  std::size_t const room = resampler_ ? (std::size_t{kBlock} * rate_ + kRate - 1) / kRate + 64 : kBlock;
  ready_.assign(room, 0.0f);
}

void PullSource::refill() {
  readyAt_ = 0;
  if (!resampler_) {
    pull_->pull(ready_.data(), kBlock);
    readyLength_ = kBlock;
    return;
  }
  pull_->pull(block_.data(), kBlock);
  readyLength_ = resampler_->convert(block_.data(), kBlock, ready_.data(), ready_.size());
}

std::uint64_t PullSource::read(float* out, std::uint64_t frames) {
  std::uint64_t written = 0;
  // The converter holds back its first output while it fills; a few empty
  // blocks in a row are its delay, more would be a fault: play silence.
  int empty = 0;
  while (written < frames) {
    if (readyAt_ == readyLength_) {
      refill();
      if (readyLength_ == 0) {
        if (++empty > 16) break;
        continue;
      }
      empty = 0;
    }
    auto n = static_cast<std::size_t>(std::min<std::uint64_t>(frames - written, readyLength_ - readyAt_));
    std::memcpy(out + written, ready_.data() + readyAt_, n * sizeof(float));
    readyAt_ += n;
    written += n;
  }
  if (written < frames) std::memset(out + written, 0, static_cast<std::size_t>(frames - written) * sizeof(float));
  return frames;
}

}  // namespace orv::audio
