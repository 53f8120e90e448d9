#pragma once
// The terminal's main loop: a 10 ms tick of the core on a monotonic clock,
// keys turned into actions as they arrive, forms and notes between the
// core's calls. It returns when the core quits, the input ends, Ctrl+C or
// Ctrl+D is pressed, or a quit signal comes.

#include <poll.h>

#include <chrono>
#include <memory>

#include "api/orv.h"
#include "repeat_settings.h"

namespace orv::shell {

struct HostState;
class Terminal;

// What the loop asks of the system around it: the time, a wait for input
// until a moment, and where the keyboard's repeat settings are told. A test
// gives its own clock, which the loop reads wherever it dates a key.
class LoopSystem {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~LoopSystem() = default;
  virtual Clock::time_point now();
  // As poll(), waiting until `until` at most.
  virtual int wait(pollfd* fds, int count, Clock::time_point until);
  // For the terminal on `fd` (systemRepeat()).
  virtual std::unique_ptr<RepeatSource> repeatSource(int fd);
};

void runGameLoop(orv_handle* core, HostState& state, Terminal& terminal, int input, int quitSignal);
void runGameLoop(orv_handle* core, HostState& state, Terminal& terminal, int input, int quitSignal,
                 LoopSystem& system);

}  // namespace orv::shell
