// The game server as referee: what the host reads from the online client,
// what it sends, and the lobby's voice during a match.

#include <gtest/gtest.h>

#include "archery_fixture.h"
#include "games/archery/online_host.h"
#include "net/online_client.h"
#include "net/transport.h"

namespace orv::test {
namespace {

using nlohmann::json;

// Stands in for the connection and keeps only the type of each message, its "t" member, so tests
// can compare what was sent and in which order but not the other values.
class Wire : public net::Transport {
 public:
  void connect(std::string const&, int, std::string const&) override {}
  void send(std::string const& text) override { sent.push_back(json::parse(text).value("t", "")); }
  void close() override {}
  void opened() { pushEvent({0, ""}); }
  std::vector<std::string> sent;
};

class ArcheryOnlineHost : public ArcheryTest {
 protected:
  // Takes the client through connecting, the welcome, the login and the casino in that order. The
  // queues and the sent list are emptied afterwards, so each test sees only its own traffic.
  ArcheryOnlineHost() {
    client.connect("en");
    wire.opened();
    client.receive(R"({"t":"welcome"})");
    client.update(0.01);
    client.receive(R"({"t":"logged_in","name":"Ann","token":"x"})");
    client.receive(R"({"t":"casino"})");
    drainLobby();
    wire.sent.clear();
  }
  void receive(json const& m) { client.receive(m.dump()); }
  void drainLobby() {
    net::Reply r;
    while (client.nextReply(r)) {
    }
    net::CasinoEvent e;
    while (client.nextEvent(e)) {
    }
  }

  // Must be declared before the client, which is constructed with it and destroyed first.
  Wire wire;
  net::OnlineClient client{wire};
};

TEST_F(ArcheryOnlineHost, ReadsTheTableAndLineUpFromTheClient) {
  OnlineHost host(&client, {});
  EXPECT_TRUE(host.connected());
  EXPECT_FALSE(host.seated());
  EXPECT_EQ(host.myName(), "Ann");
  EXPECT_EQ(host.gameId(), "archery");
  EXPECT_TRUE(host.isOnline());

  receive({{"t", "table"}, {"id", 4}, {"game", "archery_advanced"}, {"players", {"Ann", "Bo"}}});
  EXPECT_TRUE(host.seated());
  EXPECT_EQ(host.gameId(), "archery_advanced");
  EXPECT_TRUE(host.players().empty()) << "until the match starts";
  receive({{"t", "archery_start"}, {"players", {"Bo", "Ann", "Cy"}}});
  EXPECT_EQ(host.players(), (std::vector<std::string>{"Bo", "Ann", "Cy"}));
  // Seats follow the order of the start message, not that of the table: Bo is second at the table
  // but first in the line-up, and gets the first seat's pan.
  EXPECT_FLOAT_EQ(host.seatPan("Bo"), -0.8f);
  EXPECT_FLOAT_EQ(host.seatDistance("Cy"), 2.0f);
  receive({{"t", "archery_turn"}, {"player", "Cy"}, {"arrow", 2}});
  EXPECT_EQ(host.currentPlayer(), "Cy");
  EXPECT_EQ(host.currentArrow(), 2);
  net::GameEvent e;
  // Game events wait in a queue while the client's state moves on. The turn is already readable
  // above, yet the first event handed out is still the start.
  ASSERT_TRUE(host.nextGameEvent(e));
  EXPECT_EQ(e.type, "archery_start");
  receive({{"t", "archery_end"}, {"winners", {"Bo"}}});
  EXPECT_TRUE(host.players().empty());
  EXPECT_EQ(host.currentPlayer(), "");

  receive({{"t", "table_left"}});
  EXPECT_FALSE(host.seated());
  EXPECT_EQ(host.gameId(), "archery") << "whatever the last table was";

  // A host without a client answers that it is not connected and has no events.
  OnlineHost none(nullptr, {});
  EXPECT_FALSE(none.connected());
  EXPECT_FALSE(none.nextGameEvent(e));
}

TEST_F(ArcheryOnlineHost, SendsTheShotsRequests) {
  OnlineHost host(&client, {});
  // The flag turns a draw into its cancellation: false sends archery_draw and true sends
  // archery_cancel.
  host.draw(false);
  host.draw(true);
  host.aim();
  host.shoot(1.25);
  host.quit();
  host.save();
  host.leave();
  EXPECT_EQ(wire.sent, (std::vector<std::string>{"archery_draw", "archery_cancel", "archery_aim", "archery_shoot",
                                                 "archery_quit", "save_game", "leave_table"}));
}

TEST_F(ArcheryOnlineHost, SpeaksEveryLobbyEventAndOnlyAccountErrors) {
  std::vector<std::string> events;
  // The two functions work differently: the first handles an event itself and here only records
  // who it came from, while the second returns words for the host to speak. That is why the news
  // shows up in events and not among the spoken lines.
  LobbyVoice voice{[&](Context&, net::CasinoEvent const& e) { events.push_back(e.who); },
                   [](Context&, net::Reply const& r) { return "error " + r.code; }};
  OnlineHost host(&client, voice);
  receive({{"t", "said"}, {"from", "Bo"}, {"text", "hi"}});
  receive({{"t", "said"}, {"from", "Cy"}, {"text", "yo"}});
  receive({{"t", "account_error"}, {"code", "chat_too_fast"}});
  receive({{"t", "ignored"}, {"name", "Bo"}});
  // One update empties both queues, so two events and two replies need no second call.
  host.update(ctx, 0.01);
  EXPECT_EQ(events, (std::vector<std::string>{"Bo", "Cy"}));
  drain();
  EXPECT_EQ(spoken(), std::vector<std::string>{"error chat_too_fast"});
  net::Reply r;
  EXPECT_FALSE(client.nextReply(r)) << "other replies are dropped";
}

}  // namespace
}  // namespace orv::test
