/*
 * Runs one numbered connection at a time over the host's network callbacks. connect closes the
 * previous one, takes the next number and asks the host to open a wss address. The host's reports
 * carry that number back: text and state changes are queued as events, while binary data goes
 * straight to deliverBinary.
 */
#include "api/host_transport.h"

#include <climits>

#include "api/api_instance.h"
#include "net/online_client.h"

namespace orv::api {

HostTransport::~HostTransport() { HostTransport::close(); }

void HostTransport::connect(std::string const& host, int port, std::string const& path) {
  close();
  std::uint32_t number = 0;
  {
    std::lock_guard lock(connectionMutex_);
    number = ++lastConnection_;
    currentConnection_.store(number);
  }
  std::string const url = "wss://" + host + ":" + std::to_string(port) + path;
  host_.net_connect(host_.context, static_cast<int>(number), url.c_str());
}

void HostTransport::send(std::string const& text) {
  if (currentConnection_.load() != 0) host_.net_send_text(host_.context, text.c_str());
}

void HostTransport::sendBinary(std::string const& bytes) {
  if (currentConnection_.load() == 0 || !host_.net_send_binary || bytes.size() > INT_MAX) return;
  host_.net_send_binary(host_.context, bytes.data(), static_cast<int>(bytes.size()));
}

void HostTransport::close() {
  std::uint32_t old = 0;
  {
    std::lock_guard lock(connectionMutex_);
    // Swapping in 0 lets a second close skip net_close. dropEvents runs under the lock post takes,
    // so no late event of the old connection slips in afterwards.
    old = currentConnection_.exchange(0);
    dropEvents();
  }
  // Called unlocked, since a host reporting from inside the call would wait in post on the same
  // mutex.
  if (old != 0) host_.net_close(host_.context);
}

void HostTransport::post(int connection, std::uint32_t kind, char const* text) {
  std::lock_guard lock(connectionMutex_);
  // After a reconnect from 4 to 5, a late report for 4 stops here. 0 means no connection, so it
  // must not match a current 0.
  if (connection <= 0 || static_cast<std::uint32_t>(connection) != currentConnection_.load()) return;
  pushEvent({kind, text ? std::string(text) : std::string()});
}

}  // namespace orv::api

namespace {

// Kinds are 0 for opened, 1 for text received and 2 for closed.
void postEvent(char const* function, orv_handle* h, int connection, std::uint32_t kind, char const* text) {
  orv::api::guarded(function, [&] {
    orv::api::withLive(h, [&](ApiInstance& live) {
      if (live.transport) live.transport->post(connection, kind, text);
    });
  });
}

}  // namespace

void orv_net_opened(orv_handle* h, int connection) { postEvent("orv_net_opened", h, connection, 0, nullptr); }

void orv_net_received(orv_handle* h, int connection, const char* text) { postEvent("orv_net_received", h, connection, 1, text); }

void orv_net_closed(orv_handle* h, int connection, const char* reason) { postEvent("orv_net_closed", h, connection, 2, reason); }

void orv_net_received_binary(orv_handle* h, int connection, const void* data, int length) {
  orv::api::guarded("orv_net_received_binary", [&] {
    orv::api::withLive(h, [&](ApiInstance& live) {
      if (connection == 0 || !live.transport || length < 1 || !data) return;
      if (static_cast<std::uint32_t>(connection) != live.transport->current()) return;
      live.transport->deliverBinary(std::string_view(static_cast<char const*>(data), static_cast<std::size_t>(length)));
    });
  });
}
