#pragma once
// The scripted game server's inside: its connections, the casino it keeps
// (accounts, tables, friendships, lines, reports) and the handlers that
// answer the client's messages, one file a part of the protocol. Everything
// here runs on the server's thread under `mutex`.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/fold_name.h"
#include "support/server/game_server.h"
#include "support/server/test_certificate.h"

namespace orv::test {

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
  using json = nlohmann::json;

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

  // One message from a client and what its handler reads of it: its
  // "name" (and folded), the sender's folded account and the account once
  // signed in, and the sender's table once seated.
  struct Request {
    Connection& c;
    std::string const& type;
    json const& m;
    std::string name;
    std::string key;
    std::string me;
    Account* mine = nullptr;
    Table* table = nullptr;
  };

  explicit State(GameServerOptions o);
  ~State();

  // ---- Set-up and shut-down (game_server.cpp) -----------------------------
  void begin();
  void finish();
  void shutDown();
  void touch();
  void accept();

  // ---- Reading a message's members ------------------------------------------
  static std::string text(json const& m, char const* key) {
    auto it = m.find(key);
    return it != m.end() && it->is_string() ? it->get<std::string>() : std::string();
  }
  static std::int64_t number(json const& m, char const* key, std::int64_t fallback = 0) {
    auto it = m.find(key);
    return it != m.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
  }
  static std::string randomHex(std::size_t bytes) {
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

  // ---- Traffic ------------------------------------------------------------------
  void record(int connection, bool fromClient, bool binary, std::string const& data) {
    if (!fromClient && !options.keepSent) return;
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

  template <typename Fn>
  void atTable(int id, Fn&& fn) {
    for (auto& [n, c] : connections)
      if (c->open && c->table == id) fn(*c);
  }

  void accountError(Connection& c, char const* code) { sendTo(c, {{"t", "account_error"}, {"code", code}}); }

  std::string displayName(std::string const& folded) {
    auto it = accounts.find(folded);
    return it != accounts.end() ? it->second.name : folded;
  }

  // ---- A client's messages (server_dispatch.cpp) ------------------------------
  void onText(Connection& c, std::string const& data);
  void handle(Connection& c, std::string const& type, json const& m);
  // Voice frames (server_voice.cpp).
  void onBinary(Connection& c, std::string const& data);

  // ---- The handshake and the connection's upkeep (server_session.cpp) ------------
  void greet(Request const& r);
  void answerPing(Request const& r);
  void takePong(Request const& r);
  void sayGoodbye(Request const& r);

  // ---- Accounts and signing in (server_accounts.cpp) -----------------------------
  void registerAccount(Request const& r);
  void logIn(Request const& r);
  void resumeSession(Request const& r);
  // A request's answer: a test's responder, a refusal asked for, or the
  // built-in one.
  void answer(Connection& c, std::string const& type, json const& m);
  void recoverAccount(Request const& r);
  void logOut(Request const& r);
  void changePassword(Request const& r);
  void deleteAccount(Request const& r);
  void renameAccount(Request const& r);
  void signIn(Connection& c, Account const& a, char const* type, std::string const& recovery = {});
  void signOut(Connection& c);
  void forgetTokens(std::string const& folded);

  // ---- The lobby: chat, private lines, players, boards (server_lobby.cpp) ----------
  void say(Request const& r);
  void tell(Request const& r);
  void showConversation(Request const& r);
  void listConversations(Request const& r);
  void listPlayers(Request const& r);
  void setPrivacy(Request const& r);
  void ignorePlayer(Request const& r);
  void reportPlayer(Request const& r);
  void showLeaderboard(Request const& r);

  // ---- Friendships (server_friends.cpp) -------------------------------------------
  void listFriends(Request const& r);
  void requestFriend(Request const& r);
  void acceptFriend(Request const& r);
  void refuseFriend(Request const& r);
  void cancelFriend(Request const& r);
  void removeFriend(Request const& r);
  // After a change between the sender and the player it names: the
  // change confirmed to the sender, `notice` (when there is one) to the
  // other player, then both friends lists.
  void friendsChanged(Request const& r, char const* confirmation, json const& notice = {});
  json friendJson(std::string const& folded);
  json friendsJson(std::string const& me);
  void sendFriends(std::string const& folded);
  void notify(std::string const& folded, json const& message);

  // ---- Moderation (server_moderation.cpp) ------------------------------------------
  void moderate(Request const& r);
  void listReports(Request const& r);

  // ---- Tables: making, joining, leaving, saved games (server_tables.cpp) -------------
  void createTable(Request const& r);
  void joinTable(Request const& r);
  void leaveOwnTable(Request const& r);
  void listSavedGames(Request const& r);
  void deleteSaved(Request const& r);
  void openSaved(Request const& r);
  // The saved game the request names, taken from the sender's list; an
  // error to the sender when there is none.
  std::optional<json> takeSaved(Request const& r);
  // A new table of `game` with `c` as its host and only player, once `c`
  // left the table it was at; openTable puts it in the list and seats `c`.
  Table newTable(Connection& c, std::string const& game);
  void openTable(Connection& c, Table const& t);
  void leaveTable(Connection& c, bool answer);
  json tableJson(Table const& t, bool full) const;
  json tablesJson() const;
  void broadcastTables();
  void sendTable(int id);
  // The table's state to its people and the new list to everybody.
  void showTable(int id);
  // A notice to the table's people, then showTable.
  void tellSeats(int id, json const& notice);

  // ---- At a table: its people's messages and its game (server_table_play.cpp) ------
  void tableSay(Request const& r);
  void startTable(Request const& r);
  void setTablePrivate(Request const& r);
  void invite(Request const& r);
  void addBot(Request const& r);
  void removeBot(Request const& r);
  void setGameOptions(Request const& r);
  void toggleSpectator(Request const& r);
  void banFromTable(Request const& r);
  void shareStream(Request const& r);
  void passToGame(Request const& r);
  void toGame(int table, std::string const& from, json const& message);
  bool hosts(Request const& r) const { return net::foldName(r.table->host) == r.me; }
  void tellLeft(Table& t, std::string const& name);
  // Once the table's game is over the table is no longer playing.
  void afterGame(Table& t);

  GameServerOptions options;
  // The sockets, the idle timer and the thread that runs them, all of
  // game_server.cpp: the handler files never see Asio's headers.
  struct Network;
  std::unique_ptr<Network> network;
  std::unique_ptr<TestCertificate> certificate;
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
  bool holdTables = false;        // a sign-in is answered without the list of tables
  std::map<std::string, std::string> refuseOnce;  // request type to the code of its refusal
  // Request type to the bytes of flood sent before and after its answer, once.
  std::map<std::string, std::pair<std::size_t, std::size_t>> floods;
  void sendFlood(Connection& c, std::size_t bytes) {
    std::string const line = R"({"t":"said","from":"Bo","text":")" + std::string(1024 * 1024, 'x') + R"("})";
    for (std::size_t sent = 0; sent < bytes; sent += line.size()) {
      record(c.number, false, false, line);
      c.write(false, std::string(line));
    }
  }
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

}  // namespace orv::test
