/*
 * Listens on the local machine and serves its connections from one network thread, which begin
 * starts and finish ends. Each connection does its handshakes, then reads in a loop that passes
 * every message to the shared state, while outgoing frames wait in a queue and leave one at a
 * time. Calls that change settings lock the state on the caller's thread; sends, closes and drops
 * are posted to the network thread, so they return before they take effect. Tests follow what
 * happened through the transcript, which expect searches by polling.
 */
#include "support/server/game_server.h"

// The server's networking (listening, the WebSocket connections, plain or
// over TLS) and its public face; what it answers is in the handler files
// that server_state.h names.

#include <deque>
#include <optional>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "support/server/server_state.h"

namespace orv::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using nlohmann::json;

// ---- Set-up and shut-down -------------------------------------------------------

struct GameServer::State::Network {
  // Declared first because the acceptor and the timer are built on it; members are destroyed in
  // reverse, so it also outlives them.
  asio::io_context io;
  ssl::context tls{ssl::context::tls_server};
  tcp::acceptor acceptor{io};
  asio::steady_timer idle{io};
  std::thread thread;
};

GameServer::State::State(GameServerOptions o) : options(o), network(std::make_unique<Network>()) {}

GameServer::State::~State() = default;

void GameServer::State::begin() {
  if (options.tls) {
    certificate = std::make_unique<TestCertificate>();
    network->tls.use_certificate_chain_file(certificate->certificateFile());
    network->tls.use_private_key_file(certificate->keyFile(), ssl::context::pem);
  }
  tcp::endpoint const at(asio::ip::make_address("127.0.0.1"), options.port);
  network->acceptor.open(at.protocol());
  // Lets a new server bind a port on which connections of an earlier one are still winding down.
  network->acceptor.set_option(tcp::acceptor::reuse_address(true));
  network->acceptor.bind(at);
  network->acceptor.listen();
  // With port 0 the system picks a free one, so the real number is read back from the socket.
  port = network->acceptor.local_endpoint().port();
  // The accept and the idle timer are set going before the thread starts, as io.run() returns at
  // once when it has nothing to do.
  accept();
  touch();
  network->thread = std::thread([this] { network->io.run(); });
}

// The shut-down is posted so that the sockets are closed on the thread that uses them. The loop
// gives the pending handlers up to 200 * 5 ms, one second, to run out; then the context is stopped
// regardless, so that join can't wait for ever.
void GameServer::State::finish() {
  asio::post(network->io, [this] { shutDown(); });
  for (int i = 0; i < 200 && !network->io.stopped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  network->io.stop();
  network->thread.join();
}

void GameServer::State::shutDown() {
  beast::error_code ignored;
  network->acceptor.close(ignored);
  network->idle.cancel();
  std::lock_guard lock(mutex);
  // Dropping only closes the socket. The connection is marked ended later, when its pending read
  // fails, so the map does not change during this loop.
  for (auto& [n, c] : connections)
    if (!c->ended) c->drop();
}

// Restarts the idle time-out; a time-out of zero means none. Setting a new expiry cancels the wait
// before it, whose handler then gets an error and does nothing, so only a full quiet period shuts
// the server down.
void GameServer::State::touch() {
  if (options.idleTimeout.count() == 0) return;
  network->idle.expires_after(options.idleTimeout);
  network->idle.async_wait([this](beast::error_code ec) {
    if (!ec) shutDown();
  });
}

namespace {

// One client, over a plain or a TLS stream. Every pending operation holds a shared pointer to the
// connection, which keeps its buffers and stream alive until the last handler has run.
template <typename Ws>
class ConnectionOf final : public Connection {
 public:
  template <typename... Args>
  ConnectionOf(GameServer::State& server, int n, Args&&... args)
      : Connection(n), server_(server), ws_(std::forward<Args>(args)...) {}

  void start() override {
    auto self = std::static_pointer_cast<ConnectionOf>(shared_from_this());
    // Only the TLS stream has a handshake of its own before the WebSocket one. It gets 10 seconds,
    // so that a client that never finishes it is given up.
    if constexpr (!std::is_same_v<Ws, websocket::stream<beast::tcp_stream>>) {
      beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(10));
      ws_.next_layer().async_handshake(ssl::stream_base::server, [self](beast::error_code ec) {
        if (ec) return self->over();
        self->upgrade();
      });
    } else {
      upgrade();
    }
  }

  // Frames and a close asked for while the handshake is still under way
  // wait for its end.
  void write(bool binary, std::string data) override {
    if (ended) return;
    queue_.emplace_back(binary, std::move(data));
    // A queue of exactly one means that no write is under way. With more, the handler of the
    // running write goes on to this frame; the stream allows only one write at a time.
    if (open && queue_.size() == 1) writeNext();
  }

  void closeWith(int code, std::string reason) override {
    if (ended) return;
    if (!open) {
      pendingClose_ = std::make_pair(code, std::move(reason));
      return;
    }
    auto self = std::static_pointer_cast<ConnectionOf>(shared_from_this());
    websocket::close_reason r;
    r.code = static_cast<std::uint16_t>(code);
    r.reason = reason;
    ws_.async_close(r, [self](beast::error_code) {
      std::lock_guard lock(self->server_.mutex);
      self->noteClientClose();
    });
  }

  // Cuts the connection without a WebSocket close, as a lost network would. The pending read then
  // fails and leads to over.
  void drop() override {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

 private:
  void upgrade() {
    // The WebSocket stream brings its own time-outs from here on, and the timer of the TCP layer
    // must be off so as not to cut in on them.
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    // A message above 16 MiB fails the read, which ends the connection.
    ws_.read_message_max(16 * 1024 * 1024);
    auto self = std::static_pointer_cast<ConnectionOf>(shared_from_this());
    ws_.async_accept([self](beast::error_code ec) {
      if (ec) return self->over();
      std::lock_guard lock(self->server_.mutex);
      self->open = true;
      // One call is enough for all frames that waited: each finished write starts the next.
      if (!self->queue_.empty()) self->writeNext();
      // The connection counts as open by now, so closeWith sends the close this time instead of
      // putting it off again.
      if (self->pendingClose_) self->closeWith(self->pendingClose_->first, self->pendingClose_->second);
      self->read();
    });
  }

  void read() {
    auto self = std::static_pointer_cast<ConnectionOf>(shared_from_this());
    ws_.async_read(buffer_, [self](beast::error_code ec, std::size_t) {
      if (ec) return self->over();
      std::string data = beast::buffers_to_string(self->buffer_.data());
      // A read appends to the buffer, so without this the next message would begin with the bytes
      // of this one.
      self->buffer_.consume(self->buffer_.size());
      self->server_.touch();
      if (self->ws_.got_text()) {
        self->server_.onText(*self, data);
      } else {
        self->server_.onBinary(*self, data);
      }
      // Asked for only once the message has been dealt with, so a client's messages are handled
      // one by one in order.
      self->read();
    });
  }

  void writeNext() {
    auto self = std::static_pointer_cast<ConnectionOf>(shared_from_this());
    // The queue notes whether a frame is binary, the stream wants to know whether it is text. It
    // has to be set before each write.
    ws_.text(!queue_.front().first);
    ws_.async_write(asio::buffer(queue_.front().second), [self](beast::error_code ec, std::size_t) {
      // After a failed write the remaining frames are thrown away; ending the connection is left
      // to the read.
      if (ec) return self->queue_.clear();
      // The frame is removed only now, because the write used its bytes until it finished.
      self->queue_.pop_front();
      if (!self->queue_.empty()) self->writeNext();
    });
  }

  // Under the server's lock.
  void noteClientClose() {
    // Both the end of our own close and a failed read come here, and the first code found is kept.
    if (clientClose == 0 && ws_.reason().code != websocket::close_code::none) clientClose = ws_.reason().code;
  }

  // The one way out for a failed handshake, upgrade or read. The flag makes sure that the sign-out
  // happens once.
  void over() {
    std::lock_guard lock(server_.mutex);
    noteClientClose();
    if (ended) return;
    ended = true;
    open = false;
    server_.signOut(*this);
  }

  GameServer::State& server_;
  Ws ws_;
  beast::flat_buffer buffer_;
  // Each entry is the binary flag and the data. Adding at the end of a deque does not move its
  // elements, so the frame being written stays where it is.
  std::deque<std::pair<bool, std::string>> queue_;
  std::optional<std::pair<int, std::string>> pendingClose_;
};

using PlainWs = websocket::stream<beast::tcp_stream>;
using SecureWs = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

}  // namespace

void GameServer::State::accept() {
  network->acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec) return;  // closed
    std::shared_ptr<Connection> c;
    {
      std::lock_guard lock(mutex);
      int const n = nextConnection++;
      if (options.tls) {
        c = std::make_shared<ConnectionOf<SecureWs>>(*this, n, beast::tcp_stream(std::move(socket)), network->tls);
      } else {
        c = std::make_shared<ConnectionOf<PlainWs>>(*this, n, beast::tcp_stream(std::move(socket)));
      }
      // Entered before the connection starts, so it can be found by number from its first event
      // on. Ended connections are not taken out here.
      connections[n] = c;
    }
    touch();
    c->start();
    // Each accept takes one client, so the next is asked for here.
    accept();
  });
}


// ---- The public face ----------------------------------------------------------

GameServer::GameServer(GameServerOptions options) : state_(std::make_shared<State>(options)) { state_->begin(); }

GameServer::~GameServer() { state_->finish(); }

std::string GameServer::url() const {
  return std::string(state_->options.tls ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(state_->port) + "/";
}

std::string GameServer::certificateFile() const {
  return state_->certificate ? state_->certificate->certificateFile() : std::string();
}

void GameServer::setFault(ServerFault fault) {
  std::lock_guard lock(state_->mutex);
  state_->fault = fault;
}

void GameServer::respond(std::string const& type, Responder responder) {
  std::lock_guard lock(state_->mutex);
  state_->responders[type] = std::move(responder);
}

void GameServer::floodAround(std::string const& type, std::size_t before, std::size_t after) {
  std::lock_guard lock(state_->mutex);
  state_->floods[type] = {before, after};
}

void GameServer::setEcho(int connection, bool on, std::string const& as) {
  std::lock_guard lock(state_->mutex);
  if (on) {
    state_->echoes[connection] = as;
  } else {
    state_->echoes.erase(connection);
  }
}

void GameServer::befriend(std::string const& a, std::string const& b) {
  std::lock_guard lock(state_->mutex);
  // Stored both ways round, so a look-up finds the pair from either side; a request in askFriend
  // has one direction only.
  state_->friendships.insert({net::foldName(a), net::foldName(b)});
  state_->friendships.insert({net::foldName(b), net::foldName(a)});
}

void GameServer::askFriend(std::string const& from, std::string const& to) {
  std::lock_guard lock(state_->mutex);
  state_->requests.insert({net::foldName(from), net::foldName(to)});
}

void GameServer::setLeaderboard(std::string const& game, std::string const& period, json rows) {
  std::lock_guard lock(state_->mutex);
  state_->boards[{game, period}] = std::move(rows);
}

void GameServer::addSavedGame(std::string const& account, json game) {
  std::lock_guard lock(state_->mutex);
  json& list = state_->savedGames[net::foldName(account)];
  // A first game finds a null entry, which becomes an empty list.
  if (!list.is_array()) list = json::array();
  list.push_back(std::move(game));
}

void GameServer::addAccount(std::string const& name, std::string const& password, bool admin) {
  std::lock_guard lock(state_->mutex);
  // Accounts are keyed by the folded name, so adding a name that differs only in what folding
  // removes replaces the earlier account.
  state_->accounts[net::foldName(name)] = State::Account{name, password, State::randomHex(8), admin};
}

void GameServer::playGame(std::string const& game, std::function<std::shared_ptr<TableGame>()> make) {
  std::lock_guard lock(state_->mutex);
  state_->games[game] = std::move(make);
}

void GameServer::refuseNext(std::string const& type, std::string const& code) {
  std::lock_guard lock(state_->mutex);
  state_->refuseOnce[type] = code;
}

void GameServer::holdTablesAtSignIn(bool hold) {
  std::lock_guard lock(state_->mutex);
  state_->holdTables = hold;
}

void GameServer::refuseBots(std::string const& game) {
  std::lock_guard lock(state_->mutex);
  state_->noBots.insert(game);
}

// Finds the next message of this type from a client that also passes match, if one is given, and
// returns nothing when the time is up. The search starts behind the last find and skips what does
// not fit: after "a", "b", "c", expecting "c" and then "b" does not find the earlier "b".
std::optional<json> GameServer::expect(std::string const& type, std::function<bool(json const&)> match,
                                       std::chrono::milliseconds timeout, std::function<void()> const& pump) {
  std::optional<json> found;
  waitFor(
      [&] {
        // Locked anew for each look, so that the network thread can add to the transcript in
        // between.
        std::lock_guard lock(state_->mutex);
        auto const& t = state_->transcript;
        for (std::size_t i = state_->expectCursor; i < t.size(); ++i) {
          if (!t[i].fromClient || t[i].binary) continue;
          // Parsing without exceptions: text that is not JSON gives a discarded value, which is no
          // object and is skipped below.
          json m = json::parse(t[i].data, nullptr, false);
          if (!m.is_object() || m.value("t", json()) != type || (match && !match(m))) continue;
          // Moved only on a find, so an expect that timed out leaves its messages for the next
          // one.
          state_->expectCursor = i + 1;
          found = std::move(m);
          return true;
        }
        return false;
      },
      timeout, pump);
  return found;
}

namespace {

// Runs fn on the network thread under the state's lock. Callers capture their arguments by value,
// since the call returns before fn runs. An unknown or ended connection is passed over in silence.
template <typename Fn>
void onConnection(std::shared_ptr<GameServer::State> const& s, int connection, Fn fn) {
  asio::post(s->network->io, [s, connection, fn = std::move(fn)] {
    std::lock_guard lock(s->mutex);
    // Connection 0 means the newest one at the time this runs, not at the time of the call.
    int const n = connection != 0 ? connection : s->nextConnection - 1;
    auto it = s->connections.find(n);
    if (it != s->connections.end() && !it->second->ended) fn(*s, *it->second);
  });
}

}  // namespace

void GameServer::send(json const& message, int connection) {
  onConnection(state_, connection, [message](State& s, Connection& c) { s.sendTo(c, message); });
}

void GameServer::sendTables(int connection) {
  onConnection(state_, connection, [](State& s, Connection& c) { s.sendTo(c, s.tablesJson()); });
}

void GameServer::playAs(std::string const& from, json const& message, int connection) {
  onConnection(state_, connection, [from, message](State& s, Connection& c) { s.toGame(c.table, from, message); });
}

void GameServer::sendText(std::string const& textFrame, int connection) {
  onConnection(state_, connection, [textFrame](State& s, Connection& c) {
    // The frame is noted in the transcript and sent just as given, so a test can send text that is
    // not valid JSON.
    s.record(c.number, false, false, textFrame);
    c.write(false, textFrame);
  });
}

void GameServer::sendBinary(std::string const& bytes, int connection) {
  onConnection(state_, connection, [bytes](State& s, Connection& c) {
    s.record(c.number, false, true, bytes);
    c.write(true, bytes);
  });
}

void GameServer::close(int code, std::string const& reason, int connection) {
  onConnection(state_, connection, [code, reason](State&, Connection& c) { c.closeWith(code, reason); });
}

void GameServer::drop(int connection) {
  onConnection(state_, connection, [](State&, Connection& c) { c.drop(); });
}

// Counts every connection accepted so far, ended ones too, so it is also the number of the newest;
// openConnections counts those that can talk now.
int GameServer::connectionCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->nextConnection - 1;
}

int GameServer::clientCloseCode(int connection) const {
  std::lock_guard lock(state_->mutex);
  auto const it = state_->connections.find(connection);
  // 0 stands for an unknown connection as well as for one whose client has sent no close code.
  return it == state_->connections.end() ? 0 : it->second->clientClose;
}

int GameServer::openConnections() const {
  std::lock_guard lock(state_->mutex);
  int n = 0;
  for (auto const& [k, c] : state_->connections) n += c->open ? 1 : 0;
  return n;
}

std::vector<TranscriptEntry> GameServer::transcript() const {
  std::lock_guard lock(state_->mutex);
  return state_->transcript;
}

std::vector<json> GameServer::received(std::string const& type) const {
  std::vector<json> out;
  // Works on a copy of the transcript, so parsing does not hold up the server, and leaves the
  // cursor of expect alone.
  for (auto const& e : transcript()) {
    if (!e.fromClient || e.binary) continue;
    json m = json::parse(e.data, nullptr, false);
    if (m.is_object() && m.value("t", json()) == type) out.push_back(std::move(m));
  }
  return out;
}

bool GameServer::waitFor(std::function<bool()> const& done, std::chrono::milliseconds timeout,
                         std::function<void()> const& pump) const {
  // The timeout only guards against a hang; a sanitized build under a
  // loaded machine runs many times slower, and a passing wait never reaches it.
  auto const until = std::chrono::steady_clock::now() + timeout * (ORV_SANITIZED ? 10 : 1);
  while (true) {
    // Tested before the clock, so a condition that already holds succeeds even with a time-out of
    // zero.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    if (pump) {
      // A given pump takes the place of the sleep, so the caller's own event loop keeps running
      // during the wait.
      pump();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
}

}  // namespace orv::test
