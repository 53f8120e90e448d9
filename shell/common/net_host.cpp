#include "net_host.h"

#include <utility>

#include "large_blocks.h"

namespace orv::host {

NetHost::NetHost(std::string server, WebSocketOptions options)
    : server_(std::move(server)),
      socket_(
          WebSocketHandlers{
              [this](int n) { orv_net_opened(core_.load(), n); },
              [this](int n, std::string const& text) { orv_net_received(core_.load(), n, text.c_str()); },
              [this](int n, std::string const& bytes) {
                orv_net_received_binary(core_.load(), n, bytes.data(), static_cast<int>(bytes.size()));
              },
              [this](int n, std::string const& reason) {
                orv_handle* core = core_.load();
                orv_net_closed(core, n, reason.c_str());
                if (core && closed_) closed_();
              },
          },
          std::move(options)) {
  // The host that connects to a game server takes its megabyte texts.
  mapLargeBlocksApart();
}

void NetHost::connect(int connection, char const* url) {
  // The address given at start wins over the core's own server; the log
  // names only the one really used.
  std::string const used = server_.empty() ? std::string(url ? url : "") : server_;
  if (orv_handle* core = core_.load()) orv_log(core, ("online: connecting to " + addressForLog(used)).c_str());
  socket_.connect(connection, used);
}

void NetHost::sendText(char const* text) {
  if (text) socket_.sendText(text);
}

void NetHost::sendBinary(void const* data, int length) {
  if (!data || length < 1) return;
  socket_.sendBinary(data, static_cast<std::size_t>(length));
}

void NetHost::close() { socket_.close(); }

}  // namespace orv::host
