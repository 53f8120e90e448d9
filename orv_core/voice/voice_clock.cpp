#include "voice/voice_clock.h"

#include <chrono>

namespace orv::voice {

namespace {

class SteadyClock final : public Clock {
 public:
  std::int64_t nowMs() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

}  // namespace

Clock const& steadyClock() {
  static SteadyClock const clock;
  return clock;
}

}  // namespace orv::voice
