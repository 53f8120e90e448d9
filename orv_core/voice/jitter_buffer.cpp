/*
 * Carries one voice from the thread that pushes samples to the one that reads them, without locks.
 * Both positions only grow: their difference is what is buffered, and their remainder by the
 * capacity is the place in the ring. push moves only the write position; read moves the read
 * position and adapts the target delay, which decides when playout starts and where a skip lands.
 */
#include "voice/jitter_buffer.h"

#include <algorithm>
#include <cstring>

namespace orv::voice {

namespace {

constexpr std::int64_t kLateUnderrunMs = 40;       // an underrun this soon after a packet grows the target
constexpr std::int64_t kCleanRun = 480000;         // samples (10 s) without an underrun shrink it
constexpr std::uint64_t kSkipAbove = 4800;         // samples (100 ms) over the target that are skipped

}  // namespace

JitterBuffer::JitterBuffer(Clock const& clock) : clock_(clock), ring_(kCapacity, 0.0f) {}

bool JitterBuffer::push(float const* samples, int count) {
  if (count <= 0) return true;
  std::uint64_t const w = write_.load(std::memory_order_relaxed);
  // Pairs with the release store at the end of read, so samples are overwritten only after they
  // were copied out.
  std::uint64_t const r = read_.load(std::memory_order_acquire);
  auto const n = static_cast<std::uint64_t>(count);
  if (w + n - r > kCapacity) return false;
  std::uint64_t const at = w % kCapacity;
  // A block may wrap: at place 47900, 480 samples split into 100 at the end and 380 at the start.
  std::uint64_t const first = std::min(n, kCapacity - at);
  std::memcpy(ring_.data() + at, samples, first * sizeof(float));
  std::memcpy(ring_.data(), samples + first, (n - first) * sizeof(float));
  write_.store(w + n, std::memory_order_release);
  lastPacketMs_.store(clock_.nowMs(), std::memory_order_relaxed);
  return true;
}

void JitterBuffer::read(float* out, std::uint64_t frames) {
  std::uint64_t const w = write_.load(std::memory_order_acquire);
  std::uint64_t const r = read_.load(std::memory_order_relaxed);
  std::uint64_t const available = w - r;
  std::int64_t const target = target_.load(std::memory_order_relaxed);
  auto const wanted = static_cast<std::uint64_t>(target);
  if (!playing_.load(std::memory_order_relaxed)) {
    if (available < wanted) {
      std::memset(out, 0, frames * sizeof(float));
      return;
    }
    playing_.store(true, std::memory_order_relaxed);
  }
  std::uint64_t start = r;
  std::uint64_t count = available;
  // With a target of 1440, 6300 buffered samples exceed 6240, so playout jumps to the newest 1440
  // and drops 4860.
  if (available > wanted + kSkipAbove) {
    start = w - wanted;
    count = wanted;
  }
  std::uint64_t const k = std::min(count, frames);
  std::uint64_t const at = start % kCapacity;
  std::uint64_t const first = std::min(k, kCapacity - at);
  std::memcpy(out, ring_.data() + at, first * sizeof(float));
  std::memcpy(out + first, ring_.data(), (k - first) * sizeof(float));
  if (frames <= count) {
    cleanRun_ += static_cast<std::int64_t>(frames);
    if (target > kMinDelay && cleanRun_ > kCleanRun) {
      target_.store(target - kStep, std::memory_order_relaxed);
      cleanRun_ = 0;
    }
  } else {
    std::memset(out + k, 0, (frames - k) * sizeof(float));
    playing_.store(false, std::memory_order_relaxed);
    if (clock_.nowMs() - lastPacketMs_.load(std::memory_order_relaxed) < kLateUnderrunMs) {
      // Capping before adding keeps the maximum: 5760 becomes 5280, then 5760 again.
      target_.store(std::min(target, kMaxDelay - kStep) + kStep, std::memory_order_relaxed);
      cleanRun_ = 0;
    }
  }
  // Stored last, since it hands the places, skipped ones included, back to the producer.
  read_.store(start + k, std::memory_order_release);
}

std::uint64_t JitterBuffer::buffered() const {
  // Loaded first, so the write position loaded next cannot lag behind it.
  std::uint64_t const r = read_.load(std::memory_order_acquire);
  std::uint64_t const w = write_.load(std::memory_order_acquire);
  return w > r ? w - r : 0;
}

}  // namespace orv::voice
