#pragma once
// The message pipe to the game server, as the online client sees it. The host
// side implements it over a WebSocket that runs on the host's own threads:
// text frames and state changes are queued here from any thread and taken by
// the client on the core thread; binary frames (voice) go straight to the
// binary handler on the host's thread and are never queued.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace orv::net {

class Transport {
 public:
  struct Event {
    std::uint32_t kind = 0;  // 0 opened, 1 text message, 2 closed
    std::string text;        // the message (1), the close reason (2), empty (0)
  };

  // Binary frames longer than this are dropped before they reach the handler.
  static constexpr std::size_t kMaxBinaryFrame = 16 * 1024;
  // Text bytes that may wait: two of the largest messages the host's socket
  // takes.
  static constexpr std::size_t kMaxQueuedBytes = 32 * 1024 * 1024;
  // The close reason of a connection whose queue overflowed.
  static constexpr char const* kFloodReason = "the server sent more than the program could take";

  virtual ~Transport() = default;

  // Opens the socket; a previous socket is closed first.
  virtual void connect(std::string const& host, int port, std::string const& path) = 0;
  // Sends one text frame.
  virtual void send(std::string const& text) = 0;
  // Sends one binary frame; this base version drops it.
  virtual void sendBinary(std::string const& bytes);
  // Whether sendBinary can send at all; false for this base version.
  virtual bool sendsBinary() const { return false; }
  // Closes the socket.
  virtual void close() = 0;

  // Moves the oldest queued event into `out`; false when none is queued.
  bool poll(Event& out);
  // Text bytes waiting (any thread).
  std::size_t queuedBytes();

  // The receiver of binary frames (voice chat sets and clears it); empty
  // drops them. The bytes are valid during the call only: the frame is not
  // copied, so that a voice frame costs the network thread no allocation.
  void setBinaryHandler(std::function<void(std::string_view)> handler);
  // Hands one binary frame to the handler on the calling thread, under the
  // handler lock; an empty or oversized frame, or no handler, drops it.
  void deliverBinary(std::string_view bytes);

 protected:
  // Appends one event (any thread); past the byte bound, see above.
  void pushEvent(Event event);
  // Drops every queued event and ends an overflow (any thread).
  void dropEvents();
  std::size_t queuedEvents();

 private:
  std::mutex queueMutex_;
  std::deque<Event> events_;
  std::size_t queuedBytes_ = 0;
  bool overflowed_ = false;
  std::mutex handlerMutex_;
  std::function<void(std::string_view)> binaryHandler_;
};

}  // namespace orv::net
