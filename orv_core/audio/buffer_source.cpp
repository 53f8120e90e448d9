/*
 * Plays samples that already lie in memory, float or 16-bit, as a stream of float frames with an
 * optional loop. The shared owner keeps that memory alive for as long as the source exists.
 * Looping and its range are atomics that read picks up once per call, so a change takes effect at
 * the next read.
 */
#include "audio/buffer_source.h"

#include <algorithm>
#include <cstring>

namespace orv::audio {

BufferSource::BufferSource(std::shared_ptr<void const> owner, float const* samples,
                           std::uint64_t frames, unsigned channels, unsigned rate)
    : owner_(std::move(owner)), floats_(samples), frames_(frames), channels_(channels), rate_(rate) {}

BufferSource::BufferSource(std::shared_ptr<void const> owner, short const* samples,
                           std::uint64_t frames, unsigned channels, unsigned rate)
    : owner_(std::move(owner)), shorts_(samples), frames_(frames), channels_(channels), rate_(rate) {}

void BufferSource::setLooping(bool looping) { looping_.store(looping, std::memory_order_relaxed); }

// The range is not checked here: read takes the whole sound when it is empty, reversed or past the
// end.
void BufferSource::setLoopRange(std::uint64_t begin, std::uint64_t end) {
  loopBegin_.store(begin, std::memory_order_relaxed);
  loopEnd_.store(end, std::memory_order_relaxed);
}

bool BufferSource::seek(std::uint64_t frame) {
  cursor_ = std::min(frame, frames_);
  return true;
}

void BufferSource::copy(float* out, std::uint64_t from, std::uint64_t count) const {
  std::size_t n = static_cast<std::size_t>(count * channels_);
  std::size_t at = static_cast<std::size_t>(from * channels_);
  if (floats_) {
    std::memcpy(out, floats_ + at, n * sizeof(float));
  } else {
    // Dividing by 32768 maps -32768 to -1 and 16384 to 0.5.
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(shorts_[at + i]) / 32768.0f;
  }
}

std::uint64_t BufferSource::read(float* out, std::uint64_t frames) {
  bool looping = looping_.load(std::memory_order_relaxed);
  std::uint64_t begin = loopBegin_.load(std::memory_order_relaxed);
  std::uint64_t end = loopEnd_.load(std::memory_order_relaxed);
  if (begin >= end || end > frames_) {
    begin = 0;
    end = frames_;
  }
  std::uint64_t done = 0;
  while (done < frames && frames_ > 0) {
    // A cursor already past the loop's end plays on to the end of the sound, then joins the loop
    // at its beginning.
    std::uint64_t limit = looping && cursor_ < end ? end : frames_;
    // With a loop from 200 to 600 and the cursor at 500, a read of 300 frames copies 100, jumps to
    // 200 and copies 200 more, ending at 400.
    std::uint64_t n = std::min(frames - done, limit - cursor_);
    copy(out + done * channels_, cursor_, n);
    done += n;
    cursor_ += n;
    if (cursor_ == limit) {
      // Without looping the cursor stays at the end, so this read comes back short and the next
      // returns 0.
      if (!looping) break;
      cursor_ = begin;
    }
  }
  return done;
}

}  // namespace orv::audio
