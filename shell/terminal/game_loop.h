#pragma once
// The terminal's main loop: a 10 ms tick of the core on a monotonic clock,
// keys turned into actions as they arrive, forms and notes between the
// core's calls. It returns when the core quits, the input ends, Ctrl+C or
// Ctrl+D is pressed, or a quit signal comes.

#include "api/orv.h"

namespace orv::shell {

struct HostState;
class Terminal;

void runGameLoop(orv_handle* core, HostState& state, Terminal& terminal, int input, int quitSignal);

}  // namespace orv::shell
