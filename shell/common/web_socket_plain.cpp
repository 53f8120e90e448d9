// The socket of a ws:// address.
#include "web_socket_session.h"

namespace orv::host {

std::shared_ptr<SessionBase> makePlainSession(WebSocketCore& owner, int number, WebSocketAddress address) {
  return std::make_shared<WebSocketSession<websocket::stream<beast::tcp_stream>>>(owner, number, std::move(address),
                                                                                  owner.io);
}

}  // namespace orv::host
