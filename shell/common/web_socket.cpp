#include "web_socket.h"

#include <openssl/ssl.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "web_socket_address.h"

namespace orv::host {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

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

bool isAddressLiteral(std::string const& host) {
  boost::system::error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

}  // namespace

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

namespace {

template <typename Stream>
class Session final : public SessionBase {
 public:
  template <typename... Args>
  Session(WebSocketCore& owner, int number, WebSocketAddress address, Args&&... args)
      : SessionBase(number, std::move(address)),
        owner_(owner),
        resolver_(owner.io),
        ws_(std::forward<Args>(args)...) {}

  void start() override {
    auto self = std::static_pointer_cast<Session>(shared_from_this());
    beast::get_lowest_layer(ws_).expires_after(owner_.options.connectTimeout);
    resolver_.async_resolve(address.host, address.port,
                            [self](beast::error_code ec, tcp::resolver::results_type results) {
                              if (ec) return self->fail(ec);
                              beast::get_lowest_layer(self->ws_).async_connect(
                                  results, [self](beast::error_code ec2, tcp::endpoint const&) {
                                    if (ec2) return self->fail(ec2);
                                    self->secure();
                                  });
                            });
  }

  void writeText(std::string data) override {
    if (!opened_ || closing_) return;
    texts_.push_back(std::move(data));
    if (!writing_) writeNext();
  }

  void pumpBinary() override {
    if (!opened_ || closing_) return owner_.binary.clear();
    if (!writing_) writeNext();
  }

  void shut() override {
    if (closing_) return;
    closing_ = true;
    auto self = shared_from_this();
    if (opened_) {
      // The program is leaving, or this socket is replaced: the texts sent
      // before (a goodbye) go out first, then the close.
      if (!writing_) closeAfterTexts();
    } else {
      resolver_.cancel();
      beast::error_code ignored;
      beast::get_lowest_layer(ws_).socket().close(ignored);
    }
  }

 private:
  static constexpr bool kSecure = !std::is_same_v<Stream, websocket::stream<beast::tcp_stream>>;

  void secure() {
    if constexpr (kSecure) {
      auto& stream = ws_.next_layer();
      if (!isAddressLiteral(address.host) && !SSL_set_tlsext_host_name(stream.native_handle(), address.host.c_str())) {
        return fail(beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
      }
      stream.set_verify_callback(ssl::host_name_verification(address.host));
      auto self = std::static_pointer_cast<Session>(shared_from_this());
      stream.async_handshake(ssl::stream_base::client, [self](beast::error_code ec) {
        if (ec) return self->fail(ec);
        self->upgrade();
      });
    } else {
      upgrade();
    }
  }

  void upgrade() {
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout t{};
    t.handshake_timeout = owner_.options.connectTimeout;
    t.idle_timeout = websocket::stream_base::none();
    t.keep_alive_pings = false;
    ws_.set_option(t);
    ws_.read_message_max(owner_.options.maxMessage);
    std::string hostHeader = address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host;
    hostHeader += ":" + address.port;
    auto self = std::static_pointer_cast<Session>(shared_from_this());
    ws_.async_handshake(hostHeader, address.target, [self](beast::error_code ec) {
      if (ec) return self->fail(ec);
      self->opened_ = true;
      self->binaryOut_.reserve(WebSocketClient::kBinarySlotBytes);
      self->owner_.binary.clear();  // voice from before the socket opened is stale
      if (self->closing_) {
        self->closing_ = false;
        return self->shut();
      }
      if (self->owner_.live(*self) && self->owner_.handlers.opened) self->owner_.handlers.opened(self->number);
      self->readNext();
    });
  }

  void readNext() {
    auto self = std::static_pointer_cast<Session>(shared_from_this());
    ws_.async_read(buffer_, [self](beast::error_code ec, std::size_t) {
      if (ec) return self->fail(ec);
      std::string data = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      if (self->owner_.live(*self)) {
        auto const& h = self->owner_.handlers;
        if (self->ws_.got_text()) {
          if (h.text) h.text(self->number, data);
        } else if (h.binary) {
          h.binary(self->number, data);
        }
      }
      self->readNext();
    });
  }

  // While closing: the texts still queued, one at a time, then the close.
  void closeAfterTexts() {
    auto self = std::static_pointer_cast<Session>(shared_from_this());
    if (texts_.empty()) {
      ws_.async_close(websocket::close_code::going_away, [self](beast::error_code) {});
      return;
    }
    textOut_ = std::move(texts_.front());
    texts_.pop_front();
    ws_.text(true);
    writing_ = true;
    ws_.async_write(asio::buffer(textOut_), [self](beast::error_code ec, std::size_t) {
      self->writing_ = false;
      if (ec) return self->texts_.clear();
      self->closeAfterTexts();
    });
  }

  // Texts first, then the oldest voice frame waiting; one write at a time.
  void writeNext() {
    std::string const* out = nullptr;
    if (!texts_.empty()) {
      textOut_ = std::move(texts_.front());
      texts_.pop_front();
      ws_.text(true);
      out = &textOut_;
    } else if (owner_.binary.take(binaryOut_)) {
      ws_.binary(true);
      out = &binaryOut_;
    } else {
      return;
    }
    writing_ = true;
    auto self = std::static_pointer_cast<Session>(shared_from_this());
    ws_.async_write(asio::buffer(*out), [self](beast::error_code ec, std::size_t) {
      self->writing_ = false;
      // A broken socket is reported by the read side.
      if (ec) return self->texts_.clear();
      if (!self->closing_)
        self->writeNext();
      else
        self->closeAfterTexts();
    });
  }

  void fail(beast::error_code ec) {
    std::string reason;
    if (ec == websocket::error::closed) {
      auto const& r = ws_.reason();
      reason = "closed by the server (" + std::to_string(static_cast<unsigned>(r.code)) + ")";
      if (!r.reason.empty()) reason += ": " + std::string(r.reason.data(), r.reason.size());
    } else if (ec == beast::error::timeout) {
      reason = "no answer in time";
    } else {
      reason = ec.message();
    }
    owner_.finished(*this, reason);
  }

  WebSocketCore& owner_;
  tcp::resolver resolver_;
  Stream ws_;
  beast::flat_buffer buffer_;
  std::deque<std::string> texts_;
  std::string textOut_;    // the text being written
  std::string binaryOut_;  // the frame being written; its capacity is a slot's
  bool writing_ = false;
  bool opened_ = false;
  bool closing_ = false;
};

using PlainStream = websocket::stream<beast::tcp_stream>;
using SecureStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

}  // namespace

WebSocketClient::WebSocketClient(WebSocketHandlers handlers, WebSocketOptions options)
    : impl_(std::make_unique<WebSocketCore>(std::move(handlers), std::move(options))) {}

WebSocketClient::~WebSocketClient() = default;

void WebSocketClient::connect(int connection, std::string const& url) {
  WebSocketAddress address = parseWebSocketAddress(url);
  WebSocketCore& impl = *impl_;
  if (!address.valid) {
    asio::post(impl.io, [&impl] { impl.replace(nullptr); });
    if (impl.handlers.closed) impl.handlers.closed(connection, "bad address: " + address.problem);
    return;
  }
  asio::post(impl.io, [&impl, connection, address = std::move(address)]() mutable {
    std::shared_ptr<SessionBase> session;
    if (address.secure) {
      session = std::make_shared<Session<SecureStream>>(impl, connection, std::move(address), impl.io, impl.tls);
    } else {
      session = std::make_shared<Session<PlainStream>>(impl, connection, std::move(address), impl.io);
    }
    impl.replace(std::move(session));
  });
}

void WebSocketClient::sendText(std::string text) {
  WebSocketCore& impl = *impl_;
  asio::post(impl.io, [&impl, text = std::move(text)]() mutable {
    if (impl.current && !impl.current->silenced) impl.current->writeText(std::move(text));
  });
}

void WebSocketClient::sendBinary(void const* data, std::size_t length) {
  if (data && length > 0) impl_->sendBinary(data, length);
}

std::size_t WebSocketClient::waitingBinary() const { return impl_->binary.size(); }

std::size_t WebSocketClient::droppedBinary() const { return impl_->binary.dropped(); }

void WebSocketClient::close() {
  WebSocketCore& impl = *impl_;
  asio::post(impl.io, [&impl] { impl.replace(nullptr); });
}

}  // namespace orv::host
