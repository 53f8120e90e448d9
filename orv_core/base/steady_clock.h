#pragma once
// The monotonic clock in nanoseconds since its own epoch, for measuring
// spans; free of locks and allocation, so the audio thread may read it too.

#include <chrono>
#include <cstdint>

namespace orv {

inline std::int64_t steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace orv
