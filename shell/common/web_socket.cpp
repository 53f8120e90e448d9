/*
 * Turns connect, text and close calls into tasks posted to the core's network thread, so that the
 * current session is touched there alone. The tasks run in the order posted: a text sent after
 * connect finds the new session already in place. Binary frames go through the core's ring
 * instead.
 */
#include "web_socket.h"

#include <string>
#include <utility>

#include <boost/asio/post.hpp>

#include "web_socket_core.h"

namespace orv::host {

WebSocketClient::WebSocketClient(WebSocketHandlers handlers, WebSocketOptions options)
    : impl_(std::make_unique<WebSocketCore>(std::move(handlers), std::move(options))) {}

// Defaulted here because WebSocketCore must be a complete type; its destructor waits about a
// second at most (200 times 5 ms) before it stops the loop.
WebSocketClient::~WebSocketClient() = default;

void WebSocketClient::connect(int connection, std::string const& url) {
  WebSocketAddress address = parseWebSocketAddress(url);
  WebSocketCore& impl = *impl_;
  if (!address.valid) {
    // A bad address still ends the socket in use, as a good one would.
    asio::post(impl.io, [&impl] { impl.replace(nullptr); });
    if (impl.handlers.closed) impl.handlers.closed(connection, "bad address: " + address.problem);
    return;
  }
  asio::post(impl.io, [&impl, connection, address = std::move(address)]() mutable {
    bool const secure = address.secure;
    impl.replace(secure ? makeSecureSession(impl, connection, std::move(address))
                        : makePlainSession(impl, connection, std::move(address)));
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
