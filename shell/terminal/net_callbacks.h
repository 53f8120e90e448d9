#pragma once
// The terminal's game-server connection: the core's socket callbacks over the
// shared network host kept in the host state.

#include "api/orv.h"

namespace orv::shell {

// Puts net_connect, net_send_text, net_send_binary and net_close into the
// table; they do nothing while the state has no network host.
void addNetCallbacks(orv_host& host);

}  // namespace orv::shell
