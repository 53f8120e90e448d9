#pragma once
// The online poker table over an in-process transport: the poker test
// context plus an online client that is connected, signed in as "Ann" and
// seated at a poker table, and a screen standing for the lobby. The server's
// messages go in through the client's receive path; what the table sends is
// read back from the transport.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "games/poker/game.h"
#include "net/net_fixture.h"
#include "net/online_client.h"
#include "table_fixture.h"

namespace orv::poker::test {

class PokerOnlineTest : public PokerTableTest {
 protected:
  PokerOnlineTest();
  ~PokerOnlineTest() override;

  // The table's record: its host and seated players.
  void seatAt(std::string const& host, std::vector<std::string> const& players);
  // The online screen pushed over the lobby's stand-in and entered.
  Screen& open();
  // An online table of our own, started, outside any screen.
  std::unique_ptr<PokerTable> table();
  // The server's "poker_view" of `g` for seat `you`.
  static nlohmann::json view(Game const& g, int you, bool paused = false);
  // A game of Ann, Bob and Cleo, hand `hand` dealt with `toAct` to act.
  static Game game(int hand = 3, int toAct = 0);
  // The server sends `m`; the next frame takes it.
  void receive(nlohmann::json const& m);
  // `m` handled by the client at once, queued for the table.
  void deliver(nlohmann::json const& m) { client.receive(m.dump()); }
  void frame(double seconds = 0.01);
  // `m` received and taken by a frame, speech run to its end.
  void feed(nlohmann::json const& m);
  std::vector<nlohmann::json> sent();
  std::vector<std::string> logged(std::string const& start) const;
  void press(Action action, bool repeat = false);
  std::string topTitle();

  orv::test::FakeTransport transport;
  net::OnlineClient client{transport};
  Screen* lobby = nullptr;
  Screen* screen = nullptr;
};

}  // namespace orv::poker::test
