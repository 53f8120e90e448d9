// The socket of a wss:// address.
#include "web_socket_session.h"

namespace orv::host {

std::shared_ptr<SessionBase> makeSecureSession(WebSocketCore& owner, int number, WebSocketAddress address) {
  return std::make_shared<WebSocketSession<websocket::stream<beast::ssl_stream<beast::tcp_stream>>>>(
      owner, number, std::move(address), owner.io, owner.tls);
}

}  // namespace orv::host
