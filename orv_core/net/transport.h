#pragma once
// The message pipe to the game server, as the online client sees it. The host
// side implements it over a WebSocket that runs on the host's own threads:
// text frames and state changes are queued here from any thread and taken by
// the client on the core thread; binary frames (voice) go straight to the
// binary handler on the host's thread and are never queued. A transport
// made to read ahead also parses its text messages on a thread of its own,
// so that a list of thousands of entries costs the core thread only its
// handling, and frees the messages the client is done with there too.

#include <any>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace orv::net {

class Transport {
 public:
  struct Event {
    std::uint32_t kind = 0;  // 0 opened, 1 text message, 2 closed
    // The message (1), the close reason (2), empty (0). Once the transport
    // read a message, only its first kKeptTextBytes stay, for the log: the
    // text is not kept beside what was read from it.
    std::string text;
    bool parsed = false;     // whether `message` holds the text read (1)
    nlohmann::json message;  // the message read, discarded when unreadable
    std::size_t held = 0;    // the bytes `message` holds
    std::size_t length = 0;  // the text's bytes as they came, when only its start is kept
    std::any prepared;       // what the preparer made of `message`, empty when nothing
    // The text's bytes as they came.
    std::size_t bytes() const { return length ? length : text.size(); }
  };

  // What the client makes of a message read, on the reading thread, and the
  // bytes it holds (counted with the message's). When it is `whole`, the
  // message itself is needed no more but for its type, and only that stays.
  struct Prepared {
    std::any value;
    std::size_t bytes = 0;
    bool whole = false;
  };
  using Preparer = Prepared (*)(nlohmann::json const& message);

  // What stays of a text once read (see Event::text).
  static constexpr std::size_t kKeptTextBytes = 256;

  // Binary frames longer than this are dropped before they reach the handler.
  static constexpr std::size_t kMaxBinaryFrame = 16 * 1024;
  // Text bytes that may wait: two of the largest messages the host's socket
  // takes.
  static constexpr std::size_t kMaxQueuedBytes = 32 * 1024 * 1024;
  // The close reason of a connection whose queue overflowed. Of what was
  // waiting, only the newest reply that carries a session token is kept,
  // ahead of the end, so that the next resume offers the token in force.
  // When none was waiting and the client awaits the answer to a session
  // request (awaitSession), the connection is read on without keeping
  // anything but that answer (a session token, or an account error) until
  // it comes, kMaxDrainBytes more were read, or nothing came for
  // kDrainSilenceSeconds; the end follows the answer.
  static constexpr char const* kFloodReason = "the server sent more than the program could take";
  static constexpr std::size_t kMaxDrainBytes = 64 * 1024 * 1024;
  static constexpr double kDrainSilenceSeconds = 10.0;

  // Past this many bytes of read messages waiting, the reading thread waits
  // for the client to take some: a flood waits as text, its smaller form.
  static constexpr std::size_t kMaxReadAheadBytes = 16 * 1024 * 1024;

  Transport() = default;
  // `readAhead`: text messages are parsed on the transport's own thread.
  explicit Transport(bool readAhead);
  virtual ~Transport();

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
  // Text bytes waiting, and those of the messages read from them (any
  // thread).
  std::size_t queuedBytes();
  // Events waiting (any thread).
  std::size_t queuedEvents();
  // Whether the queue overflowed since the connection began (any thread).
  bool overflowed();
  // Whether the client awaits the answer to a session request (a resume, a
  // sign-in): an overflow meanwhile reads on for that answer (any thread).
  void awaitSession(bool awaited) { sessionAwaited_.store(awaited); }
  // Whether an overflow is reading on for a session answer (any thread).
  bool draining();
  // Waits until every event queued now is read, or the read ones reach
  // their bound: a test's step, for the core thread never waits for the
  // network.
  void awaitRead();
  // Takes back an event the client is done with, so that a transport that
  // reads ahead frees its message off the core thread.
  void recycle(Event&& event);
  // Run by a transport that reads ahead on each message it read, so that
  // the work of a large list is not the core thread's; one that throws
  // leaves nothing prepared.
  void setPreparer(Preparer preparer);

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

 private:
  void readLoop();
  // Empties the counts of a queue just dropped (under the queue lock).
  void forgetRead();
  // Puts back a read event after the read ones (under the queue lock).
  void keepRead(Event event);
  // Queues the end of a connection whose queue overflowed (under the queue
  // lock).
  void endFlood();
  // Reads one event while draining: keeps only a session answer, which
  // ends the drain, as its bound does (under the queue lock).
  void drainFor(Event& event);

  std::mutex queueMutex_;
  std::deque<Event> events_;
  std::size_t queuedBytes_ = 0;
  bool overflowed_ = false;
  std::atomic<bool> sessionAwaited_{false};
  // After an overflow, reading on for a session answer (under the lock).
  bool draining_ = false;
  std::size_t drainedBytes_ = 0;
  std::chrono::steady_clock::time_point lastDrained_;
  // Reading ahead: the first `ready_` events are read, the one after them
  // may be in reading; a drop of the queue meanwhile changes the
  // generation, and the reader then throws away what it read.
  bool readAhead_ = false;
  bool stopping_ = false;
  std::size_t ready_ = 0;
  std::size_t readBytes_ = 0;
  std::uint64_t generation_ = 0;
  std::vector<Event> spent_;
  std::size_t freedSmall_ = 0;  // bytes of spent messages freed since the last giving back
  Preparer preparer_ = nullptr;
  std::condition_variable wake_;
  std::condition_variable read_;
  std::mutex handlerMutex_;
  std::function<void(std::string_view)> binaryHandler_;
  std::thread reader_;  // last: starts once everything it reads exists
};

}  // namespace orv::net
