/*
 * Forwards the core's socket requests to the network host, looked up anew through the callback
 * context at each call.
 */
#include "net_callbacks.h"

#include "host_callbacks.h"
#include "net_host.h"

namespace orv::shell {
namespace {

// The context must be the HostState itself; main clears its net before destroying the host.
host::NetHost* netOf(void* context) { return static_cast<HostState*>(context)->net.load(); }

}  // namespace

void addNetCallbacks(orv_host& host) {
  host.net_connect = [](void* c, int connection, char const* url) {
    if (auto* net = netOf(c)) net->connect(connection, url);
  };
  host.net_send_text = [](void* c, char const* text) {
    if (auto* net = netOf(c)) net->sendText(text);
  };
  host.net_send_binary = [](void* c, void const* data, int length) {
    if (auto* net = netOf(c)) net->sendBinary(data, length);
  };
  host.net_close = [](void* c) {
    if (auto* net = netOf(c)) net->close();
  };
}

}  // namespace orv::shell
