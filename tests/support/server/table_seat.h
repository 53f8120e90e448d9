#pragma once
// Seats a test host's player at a table of the scripted server whose game
// has begun, the way the lobby does it: connected, signed in, host of a new
// table of the game, the game started, and, once the game's first message
// is queued, the game's online screen pushed over the top screen as the
// lobby's table menu does. Everything then runs over the real WebSocket.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "support/server/game_server.h"
#include "support/server/server_link.h"
#include "support/test_host.h"

namespace orv {
struct Context;
class Screen;
namespace net {
class OnlineClient;
}
}  // namespace orv

namespace orv::test {

class TableSeat {
 public:
  using Maker = std::unique_ptr<Screen> (*)(Context&, Screen*);

  TableSeat(TestHost& host, GameServer& server) : host(host), server(server) {}

  // Signs `name` in (the account is made here), seats `bots` of the
  // server's bots beside the player and opens the game's screen; false when
  // a step did not happen in time.
  bool sitDown(std::string const& name, std::string const& game, Maker maker, int bots = 0);
  // The same up to the game's start: signed in, host of the new table,
  // its bots seated.
  bool hostTable(std::string const& name, std::string const& game, int bots = 0);

  // A frame of core time, in step with real time so that the network's
  // answers arrive within the client's time-outs.
  void pump();
  // Pumps until `done` holds; false after `timeout`.
  bool until(std::function<bool()> const& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Whether something spoken since call `from` of "speak" begins with `start`.
  bool saidSince(std::size_t from, std::string const& start) const;
  std::size_t spokenSoFar() const { return host.textsOf("speak").size(); }
  std::string phrase(char const* key) const;
  // The fixed start of a phrase, before its first placeholder.
  std::string opening(char const* key) const;

  net::OnlineClient& online() const;
  Context& context() const;
  // The game's screen, while it is on the stack.
  Screen* screen = nullptr;
  bool screenShown() const;

  TestHost& host;
  GameServer& server;
};

// Two persons at one table of the scripted server, each on a host of its
// own; `wait` pumps both hosts until its condition holds (false after a
// time-out).
using BothWait = std::function<bool(std::function<bool()> const&)>;
// Both at the main menu, then signed in as "Ann" and "Bob" on accounts made
// here.
bool signInBoth(TableSeat& a, TableSeat& b, BothWait const& wait);
// `a` hosts a new table of `game`, `b` joins it, the game starts and each
// gets the game's screen pushed over its top screen.
bool startTogether(TableSeat& a, TableSeat& b, std::string const& game, TableSeat::Maker maker,
                   BothWait const& wait);

}  // namespace orv::test
