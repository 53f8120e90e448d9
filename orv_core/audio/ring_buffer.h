#pragma once
// A lock-free ring of interleaved float frames for one producer thread and
// one consumer thread. Positions count frames since construction and never
// wrap, so either side can name a point in the stream.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::audio {

class RingBuffer {
 public:
  RingBuffer(unsigned channels, std::size_t capacityFrames);

  unsigned channels() const { return channels_; }
  std::size_t capacity() const { return capacity_; }

  // Producer.
  std::size_t writable() const;
  std::size_t write(float const* frames, std::size_t count);
  std::uint64_t writePosition() const { return write_.load(std::memory_order_acquire); }

  // Consumer.
  std::size_t readable() const;
  std::size_t read(float* frames, std::size_t count);
  // Drops what lies before `position` (clamped to what has been written).
  void skipTo(std::uint64_t position);
  std::uint64_t readPosition() const { return read_.load(std::memory_order_acquire); }

 private:
  unsigned channels_;
  std::size_t capacity_;
  std::vector<float> data_;
  std::atomic<std::uint64_t> write_{0};
  std::atomic<std::uint64_t> read_{0};
};

}  // namespace orv::audio
