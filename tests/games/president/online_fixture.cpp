/*
 * Brings a client to the state of a seated player: the constructor plays connect, welcome, login,
 * casino and table in that order, then empties the client's queues and the sent list. Afterwards
 * view() feeds in a stacked state as a server message. sent() hands over what the client wrote and
 * clears it.
 */
#include "online_fixture.h"

namespace orv::president::test {

OnlineTest::OnlineTest() {
  ctx.online = &client;
  client.connect("en");
  transport.opened();
  transport.text(R"({"t":"welcome","server":"test"})");
  client.update(0.01);
  receive({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok"}});
  receive({{"t", "casino"}});
  receive({{"t", "table"}, {"id", 3}, {"game", "president"}, {"host", "Bo"}, {"players", {"Ann", "Bo", "Cy", "Di"}}});
  net::Reply r;
  // Replies and events of the sign-in are thrown away, so a test meets just those it causes
  // itself.
  while (client.nextReply(r)) {
  }
  net::CasinoEvent e;
  while (client.nextEvent(e)) {
  }
  transport.sent.clear();
}

void OnlineTest::view(Stack const& s, int you, bool paused) {
  nlohmann::json v = stackedState(s);
  v["you"] = you;
  v["paused"] = paused;
  receive({{"t", "president_view"}, {"view", v}});
}

std::vector<nlohmann::json> OnlineTest::sent() {
  std::vector<nlohmann::json> out;
  for (auto const& s : transport.sent) out.push_back(nlohmann::json::parse(s));
  transport.sent.clear();
  return out;
}

Stack openingStack() {
  return Stack{{{{7, 0}, {7, 2}, {13, 1}}, {{4, 0}, {9, 1}}, {{5, 0}, {10, 3}}, {{6, 0}, {12, 2}}},
               {},
               -1,
               0,
               0,
               false,
               false,
               true,
               2};
}

}  // namespace orv::president::test
