/*
 * Copies interleaved frames through a fixed ring shared by two threads. The writer alone stores
 * write_ and the reader alone stores read_; each loads the other's counter with acquire before it
 * touches samples and stores its own with release afterwards. The counters only grow, and their
 * remainder by the capacity picks the slot, so a full ring and an empty one differ without a spare
 * slot.
 */
#include "audio/ring_buffer.h"

#include <algorithm>
#include <cstring>

namespace orv::audio {

namespace {

// Calls copy(ringFrame, offset, n) for the one or two runs of the ring that
// hold `count` frames from stream position `from`, `offset` frames into the
// caller's block. Allocates nothing: safe on the audio thread.
template <typename Copy>
void eachRun(std::uint64_t from, std::size_t count, std::size_t capacity, Copy copy) {
  std::size_t done = 0;
  while (done < count) {
    // With capacity 8, from 6 and count 5, the runs are 2 frames at slot 6, then 3 at slot 0.
    std::size_t at = static_cast<std::size_t>((from + done) % capacity);
    std::size_t n = std::min(count - done, capacity - at);
    copy(at, done, n);
    done += n;
  }
}

}  // namespace

// At least one frame, since eachRun divides by the capacity.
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
  eachRun(w, count, capacity_, [&](std::size_t at, std::size_t offset, std::size_t n) {
    std::memcpy(&data_[at * channels_], frames + offset * channels_, n * channels_ * sizeof(float));
  });
  // Stored after the copy, so a reader that sees the new count also sees its samples.
  write_.store(w + count, std::memory_order_release);
  return count;
}

std::size_t RingBuffer::read(float* frames, std::size_t count) {
  std::uint64_t r = read_.load(std::memory_order_relaxed);
  count = std::min(count, readable());
  eachRun(r, count, capacity_, [&](std::size_t at, std::size_t offset, std::size_t n) {
    std::memcpy(frames + offset * channels_, &data_[at * channels_], n * channels_ * sizeof(float));
  });
  read_.store(r + count, std::memory_order_release);
  return count;
}

void RingBuffer::skipTo(std::uint64_t position) {
  std::uint64_t r = read_.load(std::memory_order_relaxed);
  std::uint64_t w = write_.load(std::memory_order_acquire);
  // Never moves back or past the written frames: with r 10 and w 50, position 5 gives 10 and 80
  // gives 50.
  read_.store(std::clamp(position, r, w), std::memory_order_release);
}

}  // namespace orv::audio
