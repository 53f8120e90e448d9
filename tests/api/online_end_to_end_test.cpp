// The online client through the host interface and a real WebSocket to the
// scripted game server: hello and welcome, keep-alive both ways, every way
// the connection ends, and a reconnection on a new connection number.

#include <gmock/gmock.h>

#include <thread>

#include "api/api_instance.h"
#include "net/message_reader.h"
#include "net/online_client.h"
#include "support/server/game_server.h"
#include "support/server/server_link.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;
using net::Status;
using ::testing::Contains;

class OnlineEndToEnd : public ::testing::Test {
 protected:
  explicit OnlineEndToEnd(GameServerOptions options = {}) : server(options) {}

  net::OnlineClient& online() { return *host.handle()->online; }
  // Frames of core time as they pass in real time, so that the network's
  // answers arrive within the client's time-outs.
  void pump() {
    host.tick(0.002);
    std::this_thread::sleep_for(2ms);
  }
  bool until(std::function<bool()> const& done) { return server.waitFor(done, 10s, [this] { pump(); }); }
  std::optional<nlohmann::json> expect(std::string const& type, std::function<bool(nlohmann::json const&)> match = {}) {
    return server.expect(type, std::move(match), 10s, [this] { pump(); });
  }
  std::vector<std::string> onlineLog() const {
    std::vector<std::string> out;
    std::istringstream in(host.log());
    for (std::string line; std::getline(in, line);) {
      auto const at = line.find("] online: ");
      if (at != std::string::npos) out.push_back(line.substr(at + 2));
    }
    return out;
  }
  void connect() {
    online().connect("fr");
    ASSERT_TRUE(until([&] { return online().status == Status::Connected; }));
  }

  GameServer server;
  TestHost host;
  ServerLink link{host, server};
};

TEST_F(OnlineEndToEnd, HelloWelcomeAndKeepAliveBothWays) {
  connect();
  auto const hello = server.received("hello").at(0);
  EXPECT_EQ(hello, nlohmann::json({{"t", "hello"}, {"protocol", 1}, {"client", "1.90"}, {"platform", "mac"},
                                   {"language", "fr"}}));
  EXPECT_THAT(link.asked(), ::testing::ElementsAre(std::string("wss://") + net::gameServerHost() + ":443/"));
  auto const log = onlineLog();
  // The host connects elsewhere, and the log names only that address.
  EXPECT_THAT(log, ::testing::ElementsAre("online: connecting to " + server.url(), "online: connected, server scripted"));

  host.tick(20);  // the client's ping falls due
  ASSERT_TRUE(expect("ping", [](auto const& m) { return m.value("id", 0) == 1; }));
  server.send({{"t", "ping"}, {"id", 77}});
  ASSERT_TRUE(expect("pong", [](auto const& m) { return m.value("id", 0) == 77; }));
  EXPECT_EQ(online().status, Status::Connected);
}

TEST_F(OnlineEndToEnd, AClosedConnectionIsLostAndANewOneGetsTheNextNumber) {
  connect();
  server.close(1000, "maintenance");
  ASSERT_TRUE(until([&] { return online().status == Status::Lost; }));
  EXPECT_THAT(onlineLog(), Contains("online: lost (closed by the server (1000): maintenance)"));

  connect();
  server.drop();
  ASSERT_TRUE(until([&] { return online().status == Status::Lost; }));

  // A third connection while the second's socket is replaced: only the
  // newest number's frames count.
  connect();
  online().connect("fr");
  ASSERT_TRUE(until([&] { return online().status == Status::Connected; }));
  server.send({{"t", "said"}, {"from", "Old"}, {"text", "late"}}, 3);
  server.send({{"t", "said"}, {"from", "New"}, {"text", "now"}}, 4);
  ASSERT_TRUE(until([&] { return !online().casinoChat.empty(); }));
  for (int i = 0; i < 50; ++i) pump();
  ASSERT_EQ(online().casinoChat.size(), 1u);
  EXPECT_EQ(online().casinoChat[0].from, "New");
  std::vector<int> numbers;
  for (auto const& call : host.callsOf("net_connect")) numbers.push_back(call.numbers.at(0));
  EXPECT_THAT(numbers, ::testing::ElementsAre(1, 2, 3, 4));
}

TEST_F(OnlineEndToEnd, FaultsOfTheServerEndInTheRightStatus) {
  struct {
    ServerFault fault;
    Status status;
    char const* line;
  } const cases[] = {
      {ServerFault::UpdateRequired, Status::UpdateRequired, "online: update required (server wants 9.0)"},
      {ServerFault::AbruptClose, Status::Failed, "online: failed ("},
      {ServerFault::NoWelcome, Status::Failed, "online: failed (no welcome in time)"},
      {ServerFault::NotJson, Status::Connected, "online: unreadable message from the server"},
      {ServerFault::WrongTypes, Status::Connected, "online: message ignored (type must be string, but is number)"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.line);
    server.setFault(c.fault);
    online().connect("en");
    if (c.fault == ServerFault::NoWelcome) {
      ASSERT_TRUE(expect("hello"));
      host.tick(15.5);
    }
    ASSERT_TRUE(until([&] {
      for (auto const& l : onlineLog())
        if (l.rfind(c.line, 0) == 0) return true;
      return false;
    }));
    EXPECT_EQ(online().status, c.status);
  }
}

TEST_F(OnlineEndToEnd, ALargeFrameArrivesWhole) {
  server.setFault(ServerFault::HugeFrame);
  connect();
  ASSERT_TRUE(until([&] { return !online().casinoChat.empty(); }));
  // Read whole, then kept to the bound of a line.
  EXPECT_EQ(online().casinoChat[0].text.size(), net::kLineLength + 1);
  EXPECT_EQ(online().refused, 0u);
}

class SecureOnlineEndToEnd : public OnlineEndToEnd {
 protected:
  SecureOnlineEndToEnd() : OnlineEndToEnd({.tls = true}) {}
};

TEST_F(SecureOnlineEndToEnd, SignsInOverTls) {
  server.addAccount("Ann", "secret");
  connect();
  online().login("Ann", "secret", false);
  ASSERT_TRUE(until([&] { return !online().replies.empty(); }));
  EXPECT_TRUE(online().loggedIn);
  EXPECT_EQ(online().replies.front().kind, "logged_in");
  EXPECT_EQ(online().players.size(), 1u);
  // Nothing of the exchange reached the log but its outline.
  EXPECT_EQ(host.log().find("secret"), std::string::npos);
}

}  // namespace
}  // namespace orv::test
