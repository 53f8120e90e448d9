#pragma once
// One socket of WebSocketClient over a Beast stream, plain or TLS: connect,
// handshakes, reads, and writes of texts before voice. Included only by the
// file that builds each kind.

#include <openssl/ssl.h>

#include <deque>
#include <string>
#include <type_traits>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "web_socket_core.h"

namespace orv::host {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

inline bool isAddressLiteral(std::string const& host) {
  boost::system::error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

template <typename Stream>
class WebSocketSession final : public SessionBase {
 public:
  template <typename... Args>
  WebSocketSession(WebSocketCore& owner, int number, WebSocketAddress address, Args&&... args)
      : SessionBase(number, std::move(address)),
        owner_(owner),
        resolver_(owner.io),
        ws_(std::forward<Args>(args)...) {}

  void start() override {
    auto self = std::static_pointer_cast<WebSocketSession>(shared_from_this());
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
  // Read room kept between messages: an ordinary message's.
  static constexpr std::size_t kKeptReadRoom = 64 * 1024;
  static constexpr bool kSecure = !std::is_same_v<Stream, websocket::stream<beast::tcp_stream>>;

  void secure() {
    if constexpr (kSecure) {
      auto& stream = ws_.next_layer();
      if (!isAddressLiteral(address.host) && !SSL_set_tlsext_host_name(stream.native_handle(), address.host.c_str())) {
        return fail(beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
      }
      stream.set_verify_callback(ssl::host_name_verification(address.host));
      auto self = std::static_pointer_cast<WebSocketSession>(shared_from_this());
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
    auto self = std::static_pointer_cast<WebSocketSession>(shared_from_this());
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
    auto self = std::static_pointer_cast<WebSocketSession>(shared_from_this());
    ws_.async_read(buffer_, [self](beast::error_code ec, std::size_t) {
      if (ec) return self->fail(ec);
      std::string data = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      // The buffer keeps the room of the largest message read: after a
      // large one it is let go, or the connection would hold its megabytes
      // beside every later copy of a message.
      if (self->buffer_.capacity() > kKeptReadRoom) self->buffer_.shrink_to_fit();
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
    auto self = std::static_pointer_cast<WebSocketSession>(shared_from_this());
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
    auto self = std::static_pointer_cast<WebSocketSession>(shared_from_this());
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

}  // namespace orv::host
