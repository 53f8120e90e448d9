#pragma once
// A host's side of the game-server connection: the core's socket callbacks
// (net_connect, net_send_text, net_send_binary, net_close) over one
// WebSocket client, and its events handed back through orv_net_opened,
// orv_net_received, orv_net_received_binary and orv_net_closed with the
// connection number the core chose. Frames are never logged (they carry
// passwords and tokens). Shared by every host.

#include <atomic>
#include <functional>
#include <string>

#include "api/orv.h"
#include "web_socket.h"
#include "web_socket_address.h"

namespace orv::host {

class NetHost {
 public:
  // `server`, when not empty, replaces every address the core asks for (a
  // player's own server, or a test's); the core's log then tells it,
  // through addressForLog.
  explicit NetHost(std::string server = {}, WebSocketOptions options = {});

  // Events reach the core only once it is known; before, they are dropped.
  void attach(orv_handle* core) { core_.store(core); }
  // Told on the socket's thread, after the core, whenever the server ends
  // a connection (a window with a sheet open tells the player at once).
  // Set before attach.
  void whenClosed(std::function<void()> hook) { closed_ = std::move(hook); }

  // The four callbacks; `url` is the core's "wss://host:port/path".
  void connect(int connection, char const* url);
  void sendText(char const* text);
  void sendBinary(void const* data, int length);
  void close();

 private:
  std::string server_;
  std::atomic<orv_handle*> core_{nullptr};
  std::function<void()> closed_;
  WebSocketClient socket_;
};

}  // namespace orv::host
