#pragma once
// A WebSocket client (ws:// and wss://) on one network thread of its own,
// shared by the terminal host and the desktop shell. At most one socket is
// current; each is tagged with a number the caller chose, and a socket that
// was replaced or closed reports nothing more. Every operation may be called
// from any thread and never blocks on the network; the handlers run on the
// network thread, one at a time.
//
// Binary frames (voice) wait in a fixed ring of kBinarySlots frames, 200 ms
// of voice: on a link slower than the voice the oldest are dropped, so the
// delay never grows, and queuing one allocates nothing. Text messages are
// never dropped and go before any voice waiting.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace orv::host {

struct WebSocketOptions {
  // A PEM file of further trusted certificates (a test server's), besides
  // the system's store.
  std::string caFile;
  // Time allowed for name lookup, TCP, TLS and the WebSocket handshake.
  std::chrono::milliseconds connectTimeout{10000};
  // Larger incoming messages end the connection (close code 1009).
  std::size_t maxMessage = 16 * 1024 * 1024;
};

struct WebSocketHandlers {
  std::function<void(int connection)> opened;
  std::function<void(int connection, std::string const& text)> text;
  std::function<void(int connection, std::string const& bytes)> binary;
  // Exactly once per socket that opened or failed, unless close() or a new
  // connect() came first.
  std::function<void(int connection, std::string const& reason)> closed;
};

struct WebSocketCore;

class WebSocketClient {
 public:
  explicit WebSocketClient(WebSocketHandlers handlers, WebSocketOptions options = {});
  // Closes the current socket and joins the network thread.
  ~WebSocketClient();
  WebSocketClient(WebSocketClient const&) = delete;
  WebSocketClient& operator=(WebSocketClient const&) = delete;

  // Replaces the current socket with a new one to `url`. An address that is
  // not ws:// or wss:// or cannot be read is reported closed ("bad address: "
  // and what is wrong) at once, on the calling thread.
  void connect(int connection, std::string const& url);
  static constexpr std::size_t kBinarySlots = 20;
  static constexpr std::size_t kBinarySlotBytes = 2048;  // a longer frame is dropped

  // Queued in order; dropped when no socket is open.
  void sendText(std::string text);
  // Copies the frame into the ring and wakes the network thread without
  // allocating (the voice sending thread calls this for every frame).
  void sendBinary(void const* data, std::size_t length);
  void sendBinary(std::string const& bytes) { sendBinary(bytes.data(), bytes.size()); }
  // Closes the current socket with code 1001 ("going away"); it reports
  // nothing more.
  void close();

  // Binary frames waiting in the ring, and those dropped so far (any thread).
  std::size_t waitingBinary() const;
  std::size_t droppedBinary() const;

 private:
  std::unique_ptr<WebSocketCore> impl_;
};

}  // namespace orv::host
