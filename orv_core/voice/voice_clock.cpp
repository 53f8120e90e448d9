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

// Never destroyed: voice threads of a handle that lives to the end of the
// process still read it while the process exits.
Clock const& steadyClock() {
  static SteadyClock const* const clock = new SteadyClock;
  return *clock;
}

}  // namespace orv::voice
