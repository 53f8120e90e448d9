#pragma once
// An online President table over an in-process transport: the client is
// signed in as "Ann" and seated at a four-player table whose host is "Bo";
// the test plays the server by handing the client messages and reads what
// the client sent back.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/net_fixture.h"
#include "net/online_client.h"
#include "table_fixture.h"

namespace orv::president::test {

class OnlineTest : public TableTest {
 protected:
  OnlineTest();

  void receive(nlohmann::json const& m) { client.receive(m.dump()); }
  void event(nlohmann::json const& e) { receive({{"t", "president_event"}, {"e", e}}); }
  // The stacked game as the server's view, the player at `you`.
  void view(Stack const& s, int you, bool paused = false);
  // The messages the client sent since the last call.
  std::vector<nlohmann::json> sent();

  // One frame of the online table, then its speech run dry.
  void frame(double dt = 0.01) {
    online.update(ctx, dt);
    drain();
  }
  void key(Action action) { online.input(ctx, Input{action, true, false}); }

  orv::test::FakeTransport transport;
  net::OnlineClient client{transport};
  PresidentTable online{true};
};

// Four seats A to D in round 2; A to act with a pair of sevens and a king
// over an empty table.
Stack openingStack();

}  // namespace orv::president::test
