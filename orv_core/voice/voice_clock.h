#pragma once
// The clock of voice chat's playout: milliseconds of a monotonic clock, read
// on the network, capture and mixing threads. Tests pass one they move by
// hand, so that jitter is played out without waiting.

#include <cstdint>

namespace orv::voice {

class Clock {
 public:
  virtual ~Clock() = default;
  // Any thread; never blocks or allocates.
  virtual std::int64_t nowMs() const = 0;
};

// The steady clock of the machine; lives for the whole process, exit included.
Clock const& steadyClock();

}  // namespace orv::voice
