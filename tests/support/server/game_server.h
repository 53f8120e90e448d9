#pragma once
// A scripted game server for the tests of everything online: a WebSocket
// server (ws:// or wss:// with a throw-away certificate) on 127.0.0.1 and an
// ephemeral port, on a thread of its own. It speaks the game server's
// protocol well enough for the client's roads (hello and welcome, pings,
// accounts with random tokens and privacy, the casino, chat, private lines
// with their conversations, tables with bots, onlookers, bans and a shared
// station, invitations, friendships between accounts, lists, leaderboards,
// saved games, reports, moderation, kicks and the voice relay), with the protocol's
// error codes, and lets a test take over: wait for a message, send anything,
// replace the answer to a type, switch on a fault, close or drop a
// connection, and read the whole transcript. Every wait is bounded; the
// server shuts itself down after an idle time-out.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/server/table_game.h"

namespace orv::test {

// One frame, in the order the server saw or sent it.
struct TranscriptEntry {
  int connection = 0;  // connections are numbered from 1 in accept order
  bool fromClient = false;
  bool binary = false;
  std::string data;
};

enum class ServerFault {
  None,
  NoWelcome,       // "hello" gets no answer
  UpdateRequired,  // "hello" gets "update_required"
  Silence,         // welcome, then nothing more is answered, pings included
  NotJson,         // welcome, then a text that is not JSON
  WrongTypes,      // welcome, then a message with members of the wrong type
  HugeFrame,       // welcome, then a 1 MiB text frame
  AbruptClose,     // "hello" makes the server drop the TCP connection
};

struct GameServerOptions {
  bool tls = false;
  // The port on 127.0.0.1; 0: one the system chooses.
  unsigned short port = 0;
  // Without any traffic for this long the server closes everything; zero:
  // never. A server inside a test lives as long as its test, whose client
  // may be silent for a minute of a loaded machine's time while it reads
  // what the server sends.
  std::chrono::milliseconds idleTimeout{0};
  // What the server sends is kept in the transcript; a benchmark of the
  // process's memory keeps only what the client sent, as a flood kept
  // there would be counted as the client's.
  bool keepSent = true;
};

class GameServer {
 public:
  // The answers to one request: messages sent back to the requester.
  using Responder = std::function<std::vector<nlohmann::json>(int connection, nlohmann::json const& request)>;

  explicit GameServer(GameServerOptions options = {});
  ~GameServer();
  GameServer(GameServer const&) = delete;
  GameServer& operator=(GameServer const&) = delete;

  // "ws://127.0.0.1:<port>/" or "wss://..." with the port the system chose.
  std::string url() const;
  // The certificate a client must trust (empty without TLS).
  std::string certificateFile() const;

  // ---- Behaviour --------------------------------------------------------
  void setFault(ServerFault fault);
  // Replaces the built-in answer to every later request of `type`.
  void respond(std::string const& type, Responder responder);
  // The next request of `type` is answered inside a flood: `before` bytes of
  // casino chat lines of 1 MiB sent ahead of the answer, `after` behind it.
  void floodAround(std::string const& type, std::size_t before, std::size_t after);
  // A connection whose voice frames come back to itself as well: under its
  // own name, or under `as` (a member at its table who repeats what it
  // hears: the "echo member").
  void setEcho(int connection, bool on, std::string const& as = {});
  // An account made beforehand.
  void addAccount(std::string const& name, std::string const& password, bool admin = false);
  // Two accounts that are friends already, and a friend request waiting.
  void befriend(std::string const& a, std::string const& b);
  void askFriend(std::string const& from, std::string const& to);
  // A game the server keeps saved for an account ({"id", "game", "round",
  // "players", "days_ago"}); opening it makes a table that continues it.
  void addSavedGame(std::string const& account, nlohmann::json game);
  // The rows ({"rank", "name", "score"} each) the server answers for a
  // leaderboard; none until set.
  void setLeaderboard(std::string const& game, std::string const& period, nlohmann::json rows);
  // Tables of `game` started from now on play a game that `make` makes.
  void playGame(std::string const& game, std::function<std::shared_ptr<TableGame>()> make);
  // Tables of `game` take no bots ("no_bots_here").
  void refuseBots(std::string const& game);
  // A sign-in is answered without the list of tables, which a busy server
  // may send a moment later: sendTables sends it then.
  void holdTablesAtSignIn(bool hold);
  void sendTables(int connection = 0);
  // The next request of `type` gets an "account_error" of `code` and goes
  // no further (a move refused).
  void refuseNext(std::string const& type, std::string const& code);

  // ---- Scripting (connection 0 means the newest) ---------------------------
  // The next message of `type` from the client that `match` accepts, after
  // the one the previous expect returned; `pump` runs while waiting (for
  // instance the test host's tick). Nothing when the time ran out.
  std::optional<nlohmann::json> expect(std::string const& type,
                                       std::function<bool(nlohmann::json const&)> match = {},
                                       std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                       std::function<void()> const& pump = {});
  void send(nlohmann::json const& message, int connection = 0);
  void sendText(std::string const& text, int connection = 0);
  void sendBinary(std::string const& bytes, int connection = 0);
  // A message handed to the game of the connection's table as if `from`,
  // somebody at the table the test does not connect, had sent it (another
  // player's stop of the game).
  void playAs(std::string const& from, nlohmann::json const& message, int connection = 0);
  // A WebSocket close with this code and reason.
  void close(int code, std::string const& reason, int connection = 0);
  // The TCP connection dropped without a WebSocket close.
  void drop(int connection = 0);

  // ---- Reading ------------------------------------------------------------
  int connectionCount() const;
  // Connections whose socket is still open.
  int openConnections() const;
  // The close code a connection's client sent in its close frame; 0 while
  // it sent none (still open, or dropped without one).
  int clientCloseCode(int connection) const;
  std::vector<TranscriptEntry> transcript() const;
  // The client's messages of one type so far, parsed.
  std::vector<nlohmann::json> received(std::string const& type) const;
  // Waits (bounded, pumping) until `done` holds; true when it did. The
  // bound guards against a hang (ten times longer in a sanitized build).
  bool waitFor(std::function<bool()> const& done, std::chrono::milliseconds timeout = std::chrono::seconds(10),
               std::function<void()> const& pump = {}) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace orv::test
