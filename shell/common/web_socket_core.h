#pragma once
// The inside of WebSocketClient: its network thread, the voice ring and the
// current socket. The two kinds of socket (plain and TLS) are each built in
// a file of their own, as each holds a large instantiation of Beast's
// stream templates: apart, they compile side by side.

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/ssl/context.hpp>

#include "web_socket.h"
#include "web_socket_address.h"

namespace orv::host {

namespace asio = boost::asio;
namespace ssl = asio::ssl;

// The binary frames waiting for the network thread: a fixed ring, filled by
// any thread without allocating, emptied by the network thread. The lock is
// held only to copy a frame in or out.
class BinaryRing {
 public:
  // True when the network thread needs waking (it was not woken already).
  bool put(void const* data, std::size_t length) {
    std::lock_guard lock(mutex_);
    if (length > WebSocketClient::kBinarySlotBytes) {
      ++dropped_;
      return false;
    }
    if (count_ == slots_.size()) {
      first_ = (first_ + 1) % slots_.size();  // the oldest voice goes
      --count_;
      ++dropped_;
    }
    Slot& slot = slots_[(first_ + count_) % slots_.size()];
    std::memcpy(slot.bytes.data(), data, length);
    slot.length = length;
    ++count_;
    return !std::exchange(woken_, true);
  }
  // Network thread: the oldest frame into `out`, whose capacity is kept at a
  // slot's size.
  bool take(std::string& out) {
    std::lock_guard lock(mutex_);
    if (count_ == 0) return false;
    Slot const& slot = slots_[first_];
    out.assign(slot.bytes.data(), slot.length);
    first_ = (first_ + 1) % slots_.size();
    --count_;
    return true;
  }
  // Network thread, once woken: later frames wake it again.
  void awake() {
    std::lock_guard lock(mutex_);
    woken_ = false;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    count_ = 0;
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return count_;
  }
  std::size_t dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
  }

 private:
  struct Slot {
    std::size_t length = 0;
    std::array<char, WebSocketClient::kBinarySlotBytes> bytes{};
  };
  mutable std::mutex mutex_;
  std::array<Slot, WebSocketClient::kBinarySlots> slots_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  std::size_t dropped_ = 0;
  bool woken_ = false;
};

// One socket. Lives on the network thread; its handlers keep it alive.
class SessionBase : public std::enable_shared_from_this<SessionBase> {
 public:
  SessionBase(int number, WebSocketAddress address) : number(number), address(std::move(address)) {}
  virtual ~SessionBase() = default;
  virtual void start() = 0;
  virtual void writeText(std::string data) = 0;
  virtual void pumpBinary() = 0;  // frames may be waiting in the ring
  virtual void shut() = 0;  // by our side: close code 1001, no more reports

  int const number;
  WebSocketAddress const address;
  bool silenced = false;  // replaced or closed by our side
};

struct WebSocketCore {
  WebSocketCore(WebSocketHandlers h, WebSocketOptions o)
      : handlers(std::move(h)),
        options(std::move(o)),
        tls(ssl::context::tls_client),
        work(io.get_executor()),
        wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
        wake(io) {
    tls.set_default_verify_paths();
    if (!options.caFile.empty()) {
      boost::system::error_code ec;
      tls.load_verify_file(options.caFile, ec);  // a missing file only trusts less
    }
    tls.set_verify_mode(ssl::verify_peer);
    if (wakeFd >= 0) {
      // A duplicate for asio, so that the voice thread's descriptor stays
      // valid until the core is gone.
      boost::system::error_code ec;
      wake.assign(::fcntl(wakeFd, F_DUPFD_CLOEXEC, 0), ec);
      awaitWake();
    }
    thread = std::thread([this] { io.run(); });
  }

  ~WebSocketCore() {
    asio::post(io, [this] {
      replace(nullptr);
      boost::system::error_code ignored;
      wake.close(ignored);  // its waiting read would keep the loop running
    });
    work.reset();
    // Give the closing handshake a moment, never more.
    for (int i = 0; i < 200 && !io.stopped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    io.stop();
    thread.join();
    if (wakeFd >= 0) ::close(wakeFd);
  }

  // Any thread: queues a binary frame; no allocation.
  void sendBinary(void const* data, std::size_t length) {
    if (!binary.put(data, length) || wakeFd < 0) return;
    std::uint64_t const one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
  }

  // Network thread: frames put into the ring wake this.
  void awaitWake() {
    wake.async_read_some(asio::buffer(&wakeCount, sizeof wakeCount), [this](boost::system::error_code ec, std::size_t) {
      if (ec) return;  // closed: the core is going
      binary.awake();
      if (current && !current->silenced) {
        current->pumpBinary();
      } else {
        binary.clear();  // no socket: dropped, as texts are
      }
      awaitWake();
    });
  }

  // Network thread only.
  void replace(std::shared_ptr<SessionBase> next) {
    if (current) {
      current->silenced = true;
      current->shut();
    }
    current = std::move(next);
    if (current) current->start();
  }

  // Reports of a session, dropped unless it is the current, unsilenced one.
  bool live(SessionBase const& s) const { return current.get() == &s && !s.silenced; }
  void finished(SessionBase& s, std::string const& reason) {
    if (!live(s)) return;
    s.silenced = true;
    current.reset();
    if (handlers.closed) handlers.closed(s.number, reason);
  }

  WebSocketHandlers handlers;
  WebSocketOptions options;
  asio::io_context io;
  ssl::context tls;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  BinaryRing binary;
  int wakeFd = -1;  // eventfd: written by the sending threads
  asio::posix::stream_descriptor wake;
  std::uint64_t wakeCount = 0;
  std::thread thread;
  std::shared_ptr<SessionBase> current;
};

// A socket to `address`, reporting to `owner`; started by WebSocketCore::replace.
std::shared_ptr<SessionBase> makePlainSession(WebSocketCore& owner, int number, WebSocketAddress address);
std::shared_ptr<SessionBase> makeSecureSession(WebSocketCore& owner, int number, WebSocketAddress address);

}  // namespace orv::host
