#pragma once
// The transport of the online client over the host's socket callbacks
// (net_connect, net_send_text, net_close, and net_send_binary when given) and
// the four orv_net_* events that come back from the host's threads. Every
// connection gets a fresh number from 1; events of any other number are
// refused, so a late event of a closed or replaced socket never reaches the
// client. Lock order: the live-handle registry, then the connection, then
// the queue; or the registry, then the binary handler.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "api/orv.h"
#include "net/transport.h"

namespace orv::api {

class HostTransport final : public net::Transport {
 public:
  explicit HostTransport(orv_host const& host) : net::Transport(true), host_(host) {}
  ~HostTransport() override;

  // Closes any current socket, then opens "wss://host:port/path" as the next
  // connection number.
  void connect(std::string const& host, int port, std::string const& path) override;
  // Sent only while a connection is current.
  void send(std::string const& text) override;
  // From the voice sending thread; dropped without a current connection or
  // without the host's binary callback.
  void sendBinary(std::string const& bytes) override;
  // True when the host gave net_send_binary.
  bool sendsBinary() const override { return host_.net_send_binary != nullptr; }
  // Forgets the connection and every queued event; the host's close is
  // called only when a connection was current.
  void close() override;

  // Queues an event of `connection` (any thread); refused unless it is the
  // current connection. A NULL text counts as empty.
  void post(int connection, std::uint32_t kind, char const* text);
  // The current connection number, 0 for none (any thread).
  std::uint32_t current() const { return currentConnection_.load(); }

 private:
  orv_host host_;
  std::mutex connectionMutex_;
  std::uint32_t lastConnection_ = 0;
  std::atomic<std::uint32_t> currentConnection_{0};
};

}  // namespace orv::api
