#include "support/server/game_server.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "net/fold_name.h"
#include "support/server/test_certificate.h"

namespace orv::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using nlohmann::json;

namespace {

std::string randomHex(std::size_t bytes) {
  static std::mutex m;
  static std::mt19937_64 rng{std::random_device{}()};
  std::lock_guard lock(m);
  std::string out;
  char const* digits = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes; ++i) {
    auto const b = static_cast<unsigned>(rng() & 0xFF);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string text(json const& m, char const* key) {
  auto it = m.find(key);
  return it != m.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::int64_t number(json const& m, char const* key, std::int64_t fallback = 0) {
  auto it = m.find(key);
  return it != m.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

}  // namespace

// One client connection; everything but the constructor runs on the
// server's thread.
struct Connection : std::enable_shared_from_this<Connection> {
  explicit Connection(int n) : number(n) {}
  virtual ~Connection() = default;
  virtual void start() = 0;
  virtual void write(bool binary, std::string data) = 0;
  virtual void closeWith(int code, std::string reason) = 0;
  virtual void drop() = 0;

  int const number;
  bool open = false;   // the WebSocket handshake is done and the socket not ended
  bool ended = false;  // the socket failed or closed
  int clientClose = 0;  // the close code the client sent, 0 before its close frame
  std::string account;  // the signed-in name, "" for none
  int table = 0;
};

struct GameServer::State : std::enable_shared_from_this<GameServer::State> {
  struct Account {
    std::string name;
    std::string password;
    std::string recovery;
    bool admin = false;
    json privacy = {{"messages", 1}, {"invites", 1}, {"joins", 1}, {"presence", 2}, {"tables", 2}};
  };
  struct Table {
    int id = 0;
    std::string game;
    std::string host;
    std::vector<std::string> players;
    std::vector<std::string> spectators;
    int max = 8;
    bool isPrivate = false;
    bool playing = false;
    std::string code;
    std::shared_ptr<TableGame> play;  // the game being played, if any
    bool saved = false;
    int round = 0;
    std::vector<std::string> waiting;
    std::string stream;  // the shared station's address, and who shared it
    std::string streamBy;
    json options = json::object();  // the host's options for the game's next start
  };
  struct TableDoor;

  explicit State(GameServerOptions o) : options(o), tls(ssl::context::tls_server), acceptor(io), idle(io) {}

  // ---- Set-up and shut-down ---------------------------------------------
  void begin() {
    if (options.tls) {
      certificate = std::make_unique<TestCertificate>();
      tls.use_certificate_chain_file(certificate->certificateFile());
      tls.use_private_key_file(certificate->keyFile(), ssl::context::pem);
    }
    tcp::endpoint const at(asio::ip::make_address("127.0.0.1"), 0);
    acceptor.open(at.protocol());
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(at);
    acceptor.listen();
    port = acceptor.local_endpoint().port();
    accept();
    touch();
    thread = std::thread([this] { io.run(); });
  }

  void finish() {
    asio::post(io, [this] { shutDown(); });
    for (int i = 0; i < 200 && !io.stopped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    io.stop();
    thread.join();
  }

  void shutDown() {
    beast::error_code ignored;
    acceptor.close(ignored);
    idle.cancel();
    std::lock_guard lock(mutex);
    for (auto& [n, c] : connections)
      if (!c->ended) c->drop();
  }

  void touch() {
    idle.expires_after(options.idleTimeout);
    idle.async_wait([this](beast::error_code ec) {
      if (!ec) shutDown();
    });
  }

  void accept();

  // ---- Traffic (server thread, under the lock) ---------------------------
  void record(int connection, bool fromClient, bool binary, std::string const& data) {
    transcript.push_back({connection, fromClient, binary, data});
  }

  void sendTo(Connection& c, json const& message) {
    std::string data = message.dump();
    record(c.number, false, false, data);
    c.write(false, std::move(data));
  }

  Connection* byName(std::string const& name) {
    for (auto& [n, c] : connections)
      if (c->open && !c->account.empty() && net::foldName(c->account) == net::foldName(name)) return c.get();
    return nullptr;
  }

  template <typename Fn>
  void eachSignedIn(Fn&& fn) {
    for (auto& [n, c] : connections)
      if (c->open && !c->account.empty()) fn(*c);
  }

  json tableJson(Table const& t, bool full) const {
    json j = {{"id", t.id}, {"game", t.game}, {"host", t.host}, {"players", t.players},
              {"max", t.max}, {"private", t.isPrivate}, {"playing", t.playing}};
    if (t.saved) {
      j["saved"] = true;
      j["round"] = t.round;
      j["waiting"] = t.waiting;
    }
    if (full) {
      j["t"] = "table";
      j["spectators"] = t.spectators;
      j["code"] = t.code;
      if (!t.stream.empty()) j["stream"] = {{"by", t.streamBy}, {"url", t.stream}};
      if (!t.options.empty()) j["options"] = t.options;
    }
    return j;
  }

  json tablesJson() const {
    json items = json::array();
    for (auto const& [id, t] : tables) items.push_back(tableJson(t, false));
    return {{"t", "tables"}, {"items", items}};
  }

  void broadcastTables() {
    json const list = tablesJson();
    eachSignedIn([&](Connection& c) { sendTo(c, list); });
  }

  void sendTable(int id) {
    auto it = tables.find(id);
    if (it == tables.end()) return;
    json const j = tableJson(it->second, true);
    atTable(id, [&](Connection& c) { sendTo(c, j); });
  }

  template <typename Fn>
  void atTable(int id, Fn&& fn) {
    for (auto& [n, c] : connections)
      if (c->open && c->table == id) fn(*c);
  }

  void signIn(Connection& c, Account const& a, char const* type, std::string const& recovery = {}) {
    // One session per account: an older one is sent away.
    if (Connection* old = byName(a.name); old && old != &c) {
      sendTo(*old, {{"t", "kicked"}, {"reason", "elsewhere"}});
      old->closeWith(1000, "elsewhere");
      signOut(*old);
    }
    c.account = a.name;
    std::string const token = randomHex(16);
    tokens[token] = net::foldName(a.name);
    json reply = {{"t", type}, {"name", a.name}, {"login", a.name}, {"token", token}, {"admin", a.admin},
                  {"ignored", json::array()}};
    if (!recovery.empty()) reply["recovery"] = recovery;
    sendTo(c, reply);
    json players = json::array();
    eachSignedIn([&](Connection& o) {
      players.push_back({{"name", o.account}, {"admin", accounts[net::foldName(o.account)].admin}});
    });
    sendTo(c, {{"t", "casino"}, {"players", players}, {"accounts", accounts.size()}, {"history", history}});
    json privacy = a.privacy;
    privacy["t"] = "privacy";
    sendTo(c, privacy);
    sendTo(c, tablesJson());
    eachSignedIn([&](Connection& o) {
      if (&o != &c) sendTo(o, {{"t", "joined"}, {"name", a.name}, {"admin", a.admin}});
    });
  }

  void signOut(Connection& c) {
    if (c.account.empty()) return;
    leaveTable(c, false);
    std::string const name = c.account;
    c.account.clear();
    eachSignedIn([&](Connection& o) { sendTo(o, {{"t", "left"}, {"name", name}}); });
  }

  void forgetTokens(std::string const& folded) {
    std::erase_if(tokens, [&](auto const& entry) { return entry.second == folded; });
  }

  void leaveTable(Connection& c, bool answer) {
    auto it = tables.find(c.table);
    c.table = 0;
    if (answer) sendTo(c, {{"t", "table_left"}});
    if (it == tables.end()) return;
    Table& t = it->second;
    if (t.play) tellLeft(t, c.account);
    std::string const key = net::foldName(c.account);
    auto const same = [&](std::string const& n) { return net::foldName(n) == key; };
    bool const watched = std::erase_if(t.spectators, same) != 0;
    std::erase_if(t.players, same);
    json const notice = {{"t", "table_parted"}, {"name", c.account}, {"spectator", watched}};
    atTable(t.id, [&](Connection& o) { sendTo(o, notice); });
    // A table of bots alone is closed with its last person.
    if (std::all_of(t.players.begin(), t.players.end(), isTableBot) && t.spectators.empty()) {
      tables.erase(it);
    } else {
      if (same(t.host)) {
        auto const person = std::find_if_not(t.players.begin(), t.players.end(), isTableBot);
        t.host = person != t.players.end() ? *person : t.spectators.front();
      }
      sendTable(t.id);
    }
    broadcastTables();
  }

  void tellLeft(Table& t, std::string const& name);
  // Once the table's game is over the table is no longer playing.
  void afterGame(Table& t);

  void accountError(Connection& c, char const* code) { sendTo(c, {{"t", "account_error"}, {"code", code}}); }

  std::string displayName(std::string const& folded) {
    auto it = accounts.find(folded);
    return it != accounts.end() ? it->second.name : folded;
  }

  // Where a friend is, as the friends list tells it.
  json friendJson(std::string const& folded) {
    json f = {{"name", displayName(folded)}, {"where", "offline"}};
    Connection* c = byName(displayName(folded));
    if (!c) return f;
    auto t = tables.find(c->table);
    if (t == tables.end()) {
      f["where"] = "casino";
      return f;
    }
    f["where"] = t->second.playing ? "playing" : "table";
    f["table"] = t->second.id;
    f["game"] = t->second.game;
    f["players"] = t->second.players.size();
    f["max"] = t->second.max;
    f["private"] = t->second.isPrivate;
    return f;
  }

  json friendsJson(std::string const& me) {
    json items = json::array(), incoming = json::array(), outgoing = json::array();
    for (auto const& [a, b] : friendships)
      if (a == me) items.push_back(friendJson(b));
    for (auto const& [from, to] : requests) {
      if (to == me) incoming.push_back(displayName(from));
      if (from == me) outgoing.push_back(displayName(to));
    }
    return {{"t", "friends"}, {"items", items}, {"incoming", incoming}, {"outgoing", outgoing}};
  }

  // The account's friends list, to its session when it has one.
  void sendFriends(std::string const& folded) {
    if (Connection* c = byName(displayName(folded))) sendTo(*c, friendsJson(folded));
  }

  void notify(std::string const& folded, json const& message) {
    if (Connection* c = byName(displayName(folded))) sendTo(*c, message);
  }

  void handleFriend(Connection& c, std::string const& type, std::string const& me, std::string const& other);

  void onText(Connection& c, std::string const& data);
  void handle(Connection& c, std::string const& type, json const& m);
  void onBinary(Connection& c, std::string const& data);

  GameServerOptions options;
  asio::io_context io;
  ssl::context tls;
  std::unique_ptr<TestCertificate> certificate;
  tcp::acceptor acceptor;
  asio::steady_timer idle;
  std::thread thread;
  unsigned short port = 0;

  mutable std::mutex mutex;  // everything below
  std::vector<TranscriptEntry> transcript;
  std::size_t expectCursor = 0;
  ServerFault fault = ServerFault::None;
  std::map<std::string, Responder> responders;
  std::map<int, std::shared_ptr<Connection>> connections;
  int nextConnection = 1;
  std::map<int, std::string> echoes;  // connection -> the name its echo comes back under ("": its own)
  std::map<std::string, Account> accounts;  // by folded name
  std::map<std::string, std::string> tokens;  // token -> folded name
  std::map<int, Table> tables;
  int nextTable = 1;
  std::map<std::string, std::function<std::shared_ptr<TableGame>()>> games;
  std::set<std::string> noBots;  // games whose tables take no bots
  json history = json::array();
  std::set<std::pair<std::string, std::string>> friendships;  // folded, both ways
  std::set<std::pair<std::string, std::string>> requests;     // folded (from, to)
  struct PrivateLine {
    std::string from;  // folded
    std::string to;    // folded
    json line;         // {"from", "text"}
  };
  std::vector<PrivateLine> privateLines;
  std::map<std::pair<std::string, std::string>, json> boards;  // (game, period) -> rows
  json reports = json::array();
  std::set<std::pair<int, std::string>> invitations;  // (table, folded name)
  std::map<std::string, json> savedGames;  // folded account -> its saved games
};

// How a table's game reaches the table's people.
struct GameServer::State::TableDoor final : TableGame::Table {
  TableDoor(State& s, int id) : s(s), id(id) {}

  std::vector<std::string> players() const override {
    auto it = s.tables.find(id);
    return it != s.tables.end() ? it->second.players : std::vector<std::string>{};
  }
  void toAll(json const& message) override {
    for (auto& [n, c] : s.connections)
      if (c->open && c->table == id) s.sendTo(*c, message);
  }
  void to(std::string const& name, json const& message) override {
    if (Connection* c = s.byName(name); c && c->table == id) s.sendTo(*c, message);
  }
  json options() const override {
    auto it = s.tables.find(id);
    return it != s.tables.end() ? it->second.options : json::object();
  }

  State& s;
  int const id;
};

void GameServer::State::tellLeft(Table& t, std::string const& name) {
  auto play = t.play;
  TableDoor door(*this, t.id);
  play->left(door, name);
  if (play->finished()) t.playing = false;
}

void GameServer::State::afterGame(Table& t) {
  if (!t.playing || !t.play || !t.play->finished()) return;
  t.playing = false;
  sendTable(t.id);
  broadcastTables();
}

namespace {

template <typename Ws>
class ConnectionOf final : public Connection {
 public:
  template <typename... Args>
  ConnectionOf(GameServer::State& server, int n, Args&&... args)
      : Connection(n), server_(server), ws_(std::forward<Args>(args)...) {}

  void start() override {
    auto self = std::static_pointer_cast<ConnectionOf>(shared_from_this());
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

  void drop() override {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

 private:
  void upgrade() {
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.read_message_max(16 * 1024 * 1024);
    auto self = std::static_pointer_cast<ConnectionOf>(shared_from_this());
    ws_.async_accept([self](beast::error_code ec) {
      if (ec) return self->over();
      std::lock_guard lock(self->server_.mutex);
      self->open = true;
      if (!self->queue_.empty()) self->writeNext();
      if (self->pendingClose_) self->closeWith(self->pendingClose_->first, self->pendingClose_->second);
      self->read();
    });
  }

  void read() {
    auto self = std::static_pointer_cast<ConnectionOf>(shared_from_this());
    ws_.async_read(buffer_, [self](beast::error_code ec, std::size_t) {
      if (ec) return self->over();
      std::string data = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      self->server_.touch();
      if (self->ws_.got_text()) {
        self->server_.onText(*self, data);
      } else {
        self->server_.onBinary(*self, data);
      }
      self->read();
    });
  }

  void writeNext() {
    auto self = std::static_pointer_cast<ConnectionOf>(shared_from_this());
    ws_.text(!queue_.front().first);
    ws_.async_write(asio::buffer(queue_.front().second), [self](beast::error_code ec, std::size_t) {
      if (ec) return self->queue_.clear();
      self->queue_.pop_front();
      if (!self->queue_.empty()) self->writeNext();
    });
  }

  // Under the server's lock.
  void noteClientClose() {
    if (clientClose == 0 && ws_.reason().code != websocket::close_code::none) clientClose = ws_.reason().code;
  }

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
  std::deque<std::pair<bool, std::string>> queue_;
  std::optional<std::pair<int, std::string>> pendingClose_;
};

using PlainWs = websocket::stream<beast::tcp_stream>;
using SecureWs = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

}  // namespace

void GameServer::State::accept() {
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec) return;  // closed
    std::shared_ptr<Connection> c;
    {
      std::lock_guard lock(mutex);
      int const n = nextConnection++;
      if (options.tls) {
        c = std::make_shared<ConnectionOf<SecureWs>>(*this, n, beast::tcp_stream(std::move(socket)), tls);
      } else {
        c = std::make_shared<ConnectionOf<PlainWs>>(*this, n, beast::tcp_stream(std::move(socket)));
      }
      connections[n] = c;
    }
    touch();
    c->start();
    accept();
  });
}

void GameServer::State::onText(Connection& c, std::string const& data) {
  std::lock_guard lock(mutex);
  record(c.number, true, false, data);
  json const m = json::parse(data, nullptr, false);
  if (!m.is_object() || !m.contains("t") || !m["t"].is_string()) {
    sendTo(c, {{"t", "error"}, {"code", "unreadable"}});
    return;
  }
  std::string const type = m["t"].get<std::string>();
  if (fault == ServerFault::Silence && type != "hello") return;
  if (auto it = responders.find(type); it != responders.end()) {
    for (auto const& reply : it->second(c.number, m)) sendTo(c, reply);
    return;
  }
  handle(c, type, m);
}

void GameServer::State::handle(Connection& c, std::string const& type, json const& m) {
  if (type == "hello") {
    switch (fault) {
      case ServerFault::NoWelcome:
        return;
      case ServerFault::UpdateRequired:
        return sendTo(c, {{"t", "update_required"}, {"minimum", "9.0"}});
      case ServerFault::AbruptClose:
        return c.drop();
      default:
        break;
    }
    sendTo(c, {{"t", "welcome"}, {"server", "scripted"}});
    if (fault == ServerFault::NotJson) {
      record(c.number, false, false, "this is not JSON");
      c.write(false, "this is not JSON");
    } else if (fault == ServerFault::WrongTypes) {
      sendTo(c, {{"t", "said"}, {"from", 5}, {"text", true}});
    } else if (fault == ServerFault::HugeFrame) {
      sendTo(c, {{"t", "said"}, {"from", "Big"}, {"text", std::string(1024 * 1024, 'x')}});
    }
    return;
  }
  if (type == "ping") return sendTo(c, {{"t", "pong"}, {"id", number(m, "id")}});
  if (type == "pong") return;
  if (type == "bye") return c.closeWith(1000, "bye");

  std::string const name = text(m, "name");
  std::string const key = net::foldName(name);

  // ---- Accounts -------------------------------------------------------
  if (type == "register") {
    if (name.empty()) return accountError(c, "name_invalid");
    if (text(m, "password").empty()) return accountError(c, "password_invalid");
    if (accounts.count(key)) return accountError(c, "name_taken");
    Account a{name, text(m, "password"), randomHex(8), false};
    accounts[key] = a;
    return signIn(c, a, "registered", a.recovery);
  }
  if (type == "login") {
    auto it = accounts.find(key);
    if (it == accounts.end() || it->second.password != text(m, "password"))
      return accountError(c, "wrong_credentials");
    return signIn(c, it->second, "logged_in");
  }
  if (type == "resume") {
    auto t = tokens.find(text(m, "token"));
    if (t == tokens.end() || !accounts.count(t->second)) return accountError(c, "session_expired");
    Account const a = accounts[t->second];
    tokens.erase(t);
    return signIn(c, a, "logged_in");
  }
  if (type == "recover") {
    auto it = accounts.find(key);
    if (it == accounts.end() || it->second.recovery != text(m, "recovery")) return accountError(c, "wrong_recovery");
    it->second.password = text(m, "password");
    forgetTokens(key);
    return signIn(c, it->second, "logged_in");
  }
  if (c.account.empty()) return accountError(c, "not_logged_in");
  std::string const me = net::foldName(c.account);
  Account& mine = accounts[me];

  if (type == "logout") {
    forgetTokens(me);
    signOut(c);
    return sendTo(c, {{"t", "logged_out"}});
  }
  if (type == "change_password") {
    if (mine.password != text(m, "old")) return accountError(c, "wrong_credentials");
    mine.password = text(m, "new");
    forgetTokens(me);
    std::string const token = randomHex(16);
    tokens[token] = me;
    return sendTo(c, {{"t", "password_changed"}, {"token", token}});
  }
  if (type == "delete_account") {
    if (mine.password != text(m, "password")) return accountError(c, "wrong_credentials");
    forgetTokens(me);
    signOut(c);
    accounts.erase(me);
    return sendTo(c, {{"t", "account_deleted"}});
  }
  if (type == "rename") {
    if (name.empty() || (accounts.count(key) && key != me)) return accountError(c, "name_taken");
    std::string const old = c.account;
    Account a = mine;
    a.name = name;
    accounts.erase(me);
    accounts[key] = a;
    for (auto& [token, owner] : tokens)
      if (owner == me) owner = key;
    c.account = name;
    sendTo(c, {{"t", "renamed_self"}, {"name", name}});
    return eachSignedIn([&](Connection& o) {
      if (&o != &c) sendTo(o, {{"t", "renamed"}, {"old", old}, {"name", name}});
    });
  }

  // ---- Lobby, chat and players ----------------------------------------------
  if (type == "say") {
    json line = {{"from", c.account}, {"text", text(m, "text")}, {"admin", mine.admin}};
    history.push_back(line);
    line["t"] = "said";
    return eachSignedIn([&](Connection& o) { sendTo(o, line); });
  }
  if (type == "tell") {
    json const line = {{"t", "told"}, {"from", c.account}, {"to", name}, {"text", text(m, "text")}};
    privateLines.push_back({me, key, {{"from", c.account}, {"text", text(m, "text")}}});
    sendTo(c, line);
    if (Connection* o = byName(name); o && o != &c) sendTo(*o, line);
    return;
  }
  if (type == "conversation") {
    json lines = json::array();
    for (auto const& l : privateLines)
      if ((l.from == me && l.to == key) || (l.from == key && l.to == me)) lines.push_back(l.line);
    return sendTo(c, {{"t", "conversation"}, {"name", name}, {"messages", lines}});
  }
  if (type == "conversations") return sendTo(c, {{"t", "conversations"}, {"items", json::array()}});
  if (type == "all_players") {
    json items = json::array();
    for (auto const& [k, a] : accounts) items.push_back({{"name", a.name}, {"online", byName(a.name) != nullptr}});
    return sendTo(c, {{"t", "all_players"}, {"items", items}, {"accounts", accounts.size()}});
  }
  if (type == "friends") return sendTo(c, friendsJson(me));
  if (type.rfind("friend_", 0) == 0) return handleFriend(c, type, me, key);
  if (type == "set_privacy") {
    json p = {{"t", "privacy"}};
    for (char const* k : {"messages", "invites", "joins", "presence", "tables"}) {
      p[k] = number(m, k, 1);
      mine.privacy[k] = p[k];
    }
    return sendTo(c, p);
  }
  if (type == "ignore" || type == "unignore") return sendTo(c, {{"t", type + "d"}, {"name", name}});
  if (type == "report") {
    reports.push_back({{"from", c.account}, {"name", name}, {"reason", text(m, "reason")}, {"days_ago", 0}});
    return sendTo(c, {{"t", "reported"}, {"name", name}});
  }
  if (type == "leaderboard") {
    auto board = boards.find({text(m, "game"), text(m, "period")});
    return sendTo(c, {{"t", "leaderboard"}, {"game", text(m, "game")}, {"period", text(m, "period")},
                      {"items", board != boards.end() ? board->second : json::array()}});
  }

  // ---- Moderation ------------------------------------------------------------
  if (type == "warn" || type == "mute" || type == "kick" || type == "ban" || type == "unban") {
    if (!mine.admin) return accountError(c, "not_admin");
    if (Connection* target = byName(name)) {
      if (type == "kick" || type == "ban") {
        json kicked = {{"t", "kicked"}, {"reason", type == "ban" ? "banned" : "kicked"}};
        if (type == "ban") kicked["days"] = number(m, "days");
        sendTo(*target, kicked);
        target->closeWith(1000, "kicked");
      } else if (type != "unban") {
        sendTo(*target, {{"t", type == "warn" ? "warned" : "muted"}, {"by", c.account}, {"name", name}, {"text", text(m, "text")},
                         {"minutes", number(m, "minutes")}});
      }
    }
    json answer = {{"t", "moderated"}, {"name", name}, {"what", type}};
    if (type == "mute") {
      answer["minutes"] = number(m, "minutes");
      if (number(m, "minutes") == 0) answer["what"] = "unmute";
    }
    if (type == "ban") answer["days"] = number(m, "days");
    return sendTo(c, answer);
  }
  if (type == "reports") {
    if (!mine.admin) return accountError(c, "not_admin");
    return sendTo(c, {{"t", "reports"}, {"items", reports}});
  }

  // ---- Tables ----------------------------------------------------------------
  if (type == "create_table") {
    if (c.table) leaveTable(c, false);
    Table t;
    t.id = nextTable++;
    t.game = text(m, "game");
    t.host = c.account;
    t.players = {c.account};
    t.max = static_cast<int>(number(m, "max", 8));
    t.isPrivate = m.value("private", false);
    t.code = t.isPrivate ? randomHex(3) : "";
    tables[t.id] = t;
    c.table = t.id;
    sendTable(t.id);
    return broadcastTables();
  }
  if (type == "join_table") {
    auto it = tables.find(static_cast<int>(number(m, "id")));
    if (it == tables.end()) return accountError(c, "table_not_found");
    Table& t = it->second;
    // An invitation opens a private table without its code.
    bool const invited = invitations.count({t.id, me}) != 0;
    if (t.isPrivate && text(m, "code") != t.code && !invited) return accountError(c, "wrong_code");
    if (c.table && c.table != t.id) leaveTable(c, false);
    bool const watching = static_cast<int>(t.players.size()) >= t.max;
    json const notice = {{"t", "table_joined"}, {"name", c.account}, {"spectator", watching}, {"admin", mine.admin}};
    atTable(t.id, [&](Connection& o) { sendTo(o, notice); });
    c.table = t.id;
    (watching ? t.spectators : t.players).push_back(c.account);
    sendTable(t.id);
    return broadcastTables();
  }
  if (type == "leave_table") return leaveTable(c, true);
  if (type == "saved_games") return sendTo(c, {{"t", "saved_games"}, {"items", savedGames[me]}});
  if (type == "delete_saved" || type == "open_saved") {
    json& mySaved = savedGames[me];
    auto const it = std::find_if(mySaved.begin(), mySaved.end(),
                                 [&](json const& g) { return number(g, "id") == number(m, "id"); });
    if (it == mySaved.end()) return accountError(c, "game_not_found");
    json const game = *it;
    mySaved.erase(it);
    if (type == "delete_saved") return sendTo(c, {{"t", "saved_deleted"}});
    if (c.table) leaveTable(c, false);
    Table t;
    t.id = nextTable++;
    t.game = text(game, "game");
    t.host = c.account;
    t.players = {c.account};
    t.saved = true;
    t.round = static_cast<int>(number(game, "round", 1));
    for (auto const& p : game.value("players", json::array()))
      if (p.is_string() && net::foldName(p.get<std::string>()) != me) t.waiting.push_back(p.get<std::string>());
    tables[t.id] = t;
    c.table = t.id;
    sendTable(t.id);
    return broadcastTables();
  }
  if (!c.table) return;
  Table& t = tables[c.table];
  if (type == "table_say") {
    json const line = {{"t", "table_said"}, {"from", c.account}, {"text", text(m, "text")}, {"spectator", false}};
    for (auto& [n, o] : connections)
      if (o->open && o->table == t.id) sendTo(*o, line);
    return;
  }
  if (type == "start_table") {
    t.playing = true;
    sendTable(t.id);
    if (auto maker = games.find(t.game); maker != games.end() && (t.play = maker->second())) {
      TableDoor door(*this, t.id);
      t.play->start(door);
      afterGame(t);
    }
    return;
  }
  if (type == "set_table_private") {
    t.isPrivate = m.value("private", false);
    return sendTable(t.id);
  }
  if (type == "invite") {
    invitations.insert({t.id, key});
    if (Connection* o = byName(name)) sendTo(*o, {{"t", "invited"}, {"from", c.account}, {"game", t.game}, {"table", t.id}});
    return sendTo(c, {{"t", "invite_sent"}, {"name", name}, {"game", t.game}});
  }
  bool const hosts = net::foldName(t.host) == me;
  if (type == "add_bot" || type == "remove_bot") {
    if (!hosts) return accountError(c, "not_host");
    json notice;
    if (type == "add_bot") {
      if (noBots.count(t.game)) return accountError(c, "no_bots_here");
      if (static_cast<int>(t.players.size()) >= t.max) return accountError(c, "table_full");
      int n = 1;
      while (std::count(t.players.begin(), t.players.end(), "Bot " + std::to_string(n))) ++n;
      t.players.push_back("Bot " + std::to_string(n));
      notice = {{"t", "table_joined"}, {"name", t.players.back()}, {"spectator", false}};
    } else {
      auto const bot = std::find_if(t.players.rbegin(), t.players.rend(), isTableBot);
      if (bot == t.players.rend()) return accountError(c, "no_bot");
      notice = {{"t", "table_parted"}, {"name", *bot}, {"spectator", false}};
      t.players.erase(std::next(bot).base());
    }
    atTable(t.id, [&](Connection& o) { sendTo(o, notice); });
    sendTable(t.id);
    return broadcastTables();
  }
  // The host's options of the game, kept for its next start and told to
  // everybody at the table; once the game plays they are the game's own.
  if (!t.playing && type.size() > 8 && type.ends_with("_options")) {
    if (!hosts) return accountError(c, "not_host");
    if (auto const o = m.find("options"); o != m.end() && o->is_object())
      for (auto const& [key, value] : o->items()) t.options[key] = value;
    json const notice = {{"t", type}, {"options", t.options}};
    atTable(t.id, [&](Connection& o) { sendTo(o, notice); });
    return sendTable(t.id);
  }
  if (type == "toggle_spectator") {
    auto const same = [&](std::string const& p) { return net::foldName(p) == me; };
    bool watching = false;
    if (std::erase_if(t.players, same)) {
      t.spectators.push_back(c.account);
      watching = true;
    } else if (static_cast<int>(t.players.size()) < t.max) {
      std::erase_if(t.spectators, same);
      t.players.push_back(c.account);
    } else {
      return accountError(c, "table_full");
    }
    json const notice = {{"t", "table_spectator"}, {"name", c.account}, {"spectator", watching}};
    atTable(t.id, [&](Connection& o) { sendTo(o, notice); });
    sendTable(t.id);
    return broadcastTables();
  }
  if (type == "ban_from_table") {
    if (!hosts && !mine.admin) return accountError(c, "not_host");
    Connection* target = byName(name);
    if (!target || target->table != t.id || target == &c) return accountError(c, "not_seated");
    sendTo(*target, {{"t", "table_banned"}, {"by", c.account}});
    return leaveTable(*target, true);
  }
  if (type == "table_stream" || type == "table_stream_stop") {
    if (!hosts && !mine.admin) return accountError(c, "stream_refused");
    json notice = {{"t", type}, {"by", c.account}};
    if (type == "table_stream") notice["url"] = text(m, "url");
    t.stream = type == "table_stream" ? text(m, "url") : std::string();
    t.streamBy = c.account;
    return atTable(t.id, [&](Connection& o) { sendTo(o, notice); });
  }
  // Anything else (the games' own messages) goes to the table's game, if
  // it plays one, or is left to the test's responders.
  if (auto play = t.play) {
    TableDoor door(*this, t.id);
    play->message(door, c.account, m);
    afterGame(t);
  }
}

// Friendships between accounts: requests, answers and removals, each
// confirmed to the player who acts, told to the other one, and followed by
// both friends lists.
void GameServer::State::handleFriend(Connection& c, std::string const& type, std::string const& me,
                                     std::string const& other) {
  std::string const name = displayName(other);
  bool const exists = accounts.count(other) != 0;
  bool const friends = friendships.count({me, other}) != 0;
  if (type == "friend_request") {
    if (!exists) return accountError(c, "no_such_player");
    if (other == me) return accountError(c, "not_yourself");
    if (friends) return accountError(c, "already_friends");
    if (requests.count({me, other})) return accountError(c, "already_requested");
    requests.insert({me, other});
    sendTo(c, {{"t", "friend_request_sent"}, {"name", name}});
    notify(other, {{"t", "friend_requested"}, {"from", c.account}});
  } else if (type == "friend_accept") {
    if (!requests.erase({other, me})) return accountError(c, "no_request");
    requests.erase({me, other});
    friendships.insert({me, other});
    friendships.insert({other, me});
    sendTo(c, {{"t", "friend_added"}, {"name", name}});
    notify(other, {{"t", "friend_accepted"}, {"name", c.account}});
  } else if (type == "friend_refuse") {
    if (!requests.erase({other, me})) return accountError(c, "no_request");
    sendTo(c, {{"t", "friend_refused"}, {"name", name}});
  } else if (type == "friend_cancel") {
    if (!requests.erase({me, other})) return accountError(c, "no_request");
    sendTo(c, {{"t", "friend_cancelled"}, {"name", name}});
  } else if (type == "friend_remove") {
    if (!friends) return accountError(c, "no_such_player");
    friendships.erase({me, other});
    friendships.erase({other, me});
    sendTo(c, {{"t", "friend_removed"}, {"name", name}});
  } else {
    return;
  }
  sendFriends(me);
  sendFriends(other);
}

void GameServer::State::onBinary(Connection& c, std::string const& data) {
  std::lock_guard lock(mutex);
  record(c.number, true, true, data);
  // A voice frame [1, hi, lo, opus...] goes to the others at the table as
  // [1, name length, name, hi, lo, opus...].
  if (data.size() < 4 || data[0] != 1 || !c.table || c.account.size() > 255) return;
  auto const frameFrom = [&](std::string const& name) {
    std::string out(1, '\x01');
    out += static_cast<char>(name.size());
    out += name;
    out += data.substr(1);
    return out;
  };
  std::string const out = frameFrom(c.account);
  for (auto& [n, o] : connections) {
    if (!o->open || o->table != c.table) continue;
    if (o.get() != &c) {
      record(n, false, true, out);
      o->write(true, out);
      continue;
    }
    auto const echo = echoes.find(n);
    if (echo == echoes.end()) continue;
    std::string const back = echo->second.empty() || echo->second.size() > 255 ? out : frameFrom(echo->second);
    record(n, false, true, back);
    o->write(true, back);
  }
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
  if (!list.is_array()) list = json::array();
  list.push_back(std::move(game));
}

void GameServer::addAccount(std::string const& name, std::string const& password, bool admin) {
  std::lock_guard lock(state_->mutex);
  state_->accounts[net::foldName(name)] = State::Account{name, password, randomHex(8), admin};
}

void GameServer::playGame(std::string const& game, std::function<std::shared_ptr<TableGame>()> make) {
  std::lock_guard lock(state_->mutex);
  state_->games[game] = std::move(make);
}

void GameServer::refuseBots(std::string const& game) {
  std::lock_guard lock(state_->mutex);
  state_->noBots.insert(game);
}

std::optional<json> GameServer::expect(std::string const& type, std::function<bool(json const&)> match,
                                       std::chrono::milliseconds timeout, std::function<void()> const& pump) {
  std::optional<json> found;
  waitFor(
      [&] {
        std::lock_guard lock(state_->mutex);
        auto const& t = state_->transcript;
        for (std::size_t i = state_->expectCursor; i < t.size(); ++i) {
          if (!t[i].fromClient || t[i].binary) continue;
          json m = json::parse(t[i].data, nullptr, false);
          if (!m.is_object() || m.value("t", json()) != type || (match && !match(m))) continue;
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

template <typename Fn>
void onConnection(std::shared_ptr<GameServer::State> const& s, int connection, Fn fn) {
  asio::post(s->io, [s, connection, fn = std::move(fn)] {
    std::lock_guard lock(s->mutex);
    int const n = connection != 0 ? connection : s->nextConnection - 1;
    auto it = s->connections.find(n);
    if (it != s->connections.end() && !it->second->ended) fn(*s, *it->second);
  });
}

}  // namespace

void GameServer::send(json const& message, int connection) {
  onConnection(state_, connection, [message](State& s, Connection& c) { s.sendTo(c, message); });
}

void GameServer::sendText(std::string const& textFrame, int connection) {
  onConnection(state_, connection, [textFrame](State& s, Connection& c) {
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

int GameServer::connectionCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->nextConnection - 1;
}

int GameServer::clientCloseCode(int connection) const {
  std::lock_guard lock(state_->mutex);
  auto const it = state_->connections.find(connection);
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
  for (auto const& e : transcript()) {
    if (!e.fromClient || e.binary) continue;
    json m = json::parse(e.data, nullptr, false);
    if (m.is_object() && m.value("t", json()) == type) out.push_back(std::move(m));
  }
  return out;
}

bool GameServer::waitFor(std::function<bool()> const& done, std::chrono::milliseconds timeout,
                         std::function<void()> const& pump) const {
  auto const until = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    if (pump) {
      pump();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
}

}  // namespace orv::test
