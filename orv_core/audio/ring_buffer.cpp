#include "audio/ring_buffer.h"

#include <algorithm>
#include <cstring>

namespace orv::audio {

RingBuffer::RingBuffer(unsigned channels, std::size_t capacityFrames)
    : channels_(channels),
      capacity_(std::max<std::size_t>(capacityFrames, 1)),
      data_(capacity_ * channels) {}

std::size_t RingBuffer::writable() const {
  return capacity_ - static_cast<std::size_t>(write_.load(std::memory_order_relaxed) -
                                              read_.load(std::memory_order_acquire));
}

std::size_t RingBuffer::readable() const {
  return static_cast<std::size_t>(write_.load(std::memory_order_acquire) -
                                  read_.load(std::memory_order_relaxed));
}

std::size_t RingBuffer::write(float const* frames, std::size_t count) {
  std::uint64_t w = write_.load(std::memory_order_relaxed);
  count = std::min(count, writable());
  std::size_t done = 0;
  while (done < count) {
    std::size_t at = static_cast<std::size_t>((w + done) % capacity_);
    std::size_t n = std::min(count - done, capacity_ - at);
    std::memcpy(&data_[at * channels_], frames + done * channels_, n * channels_ * sizeof(float));
    done += n;
  }
  write_.store(w + count, std::memory_order_release);
  return count;
}

std::size_t RingBuffer::read(float* frames, std::size_t count) {
  std::uint64_t r = read_.load(std::memory_order_relaxed);
  count = std::min(count, readable());
  std::size_t done = 0;
  while (done < count) {
    std::size_t at = static_cast<std::size_t>((r + done) % capacity_);
    std::size_t n = std::min(count - done, capacity_ - at);
    std::memcpy(frames + done * channels_, &data_[at * channels_], n * channels_ * sizeof(float));
    done += n;
  }
  read_.store(r + count, std::memory_order_release);
  return count;
}

void RingBuffer::skipTo(std::uint64_t position) {
  std::uint64_t r = read_.load(std::memory_order_relaxed);
  std::uint64_t w = write_.load(std::memory_order_acquire);
  read_.store(std::clamp(position, r, w), std::memory_order_release);
}

}  // namespace orv::audio
