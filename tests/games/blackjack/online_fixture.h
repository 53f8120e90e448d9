#pragma once
// The online blackjack table over an in-process transport: the blackjack
// test context plus an online client that is connected, signed in as "Ann"
// and seated at a table with "Bob", and a screen standing for the lobby
// under the table. The server's messages go in through the client's
// receive path; what the table sends is read back from the transport.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "games/blackjack/online_table.h"
#include "net/net_fixture.h"
#include "net/online_client.h"
#include "table_fixture.h"

namespace orv::test {

class BlackjackOnlineTest : public BlackjackTest {
 protected:
  BlackjackOnlineTest();
  ~BlackjackOnlineTest() override;

  // The table's people ("Ann" is the player).
  void seatAt(std::vector<std::string> const& players, std::vector<std::string> const& spectators = {});
  // The online screen pushed over the lobby's stand-in and entered; its
  // table.
  BlackjackOnline& open();
  // The server sends `m`; the next frame takes it.
  void receive(nlohmann::json const& m);
  void receiveText(std::string const& text);
  // One frame of the core.
  void frame(double seconds = 0.01);
  // `m` received and taken by a frame, speech run to its end.
  void feed(nlohmann::json const& m);
  // What the client sent since the last call, parsed.
  std::vector<nlohmann::json> sent();
  // Lines of the debug log that begin with `start`.
  std::vector<std::string> logged(std::string const& start) const;
  // A press of `action` on the top screen, speech run to its end.
  void press(Action action, bool repeat = false);
  std::string topTitle();

  FakeTransport transport;
  net::OnlineClient client{transport};
  Screen* lobby = nullptr;
  // The online screen and the table it holds.
  Screen* screen = nullptr;
  BlackjackOnline* table = nullptr;
};

}  // namespace orv::test
