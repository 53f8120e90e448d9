// The hosts' WebSocket client against the scripted game server: opening,
// frames both ways, every way a socket ends, TLS trust, and replaced or
// closed sockets staying silent.

#include "web_socket.h"

#include <gmock/gmock.h>

#include <mutex>

#include "support/server/game_server.h"

namespace orv::test {
namespace {

using host::WebSocketClient;
using host::WebSocketOptions;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

// Every report of a client, as "<connection> <what>[ <data>]".
class Reports {
 public:
  host::WebSocketHandlers handlers() {
    return {[this](int n) { add(std::to_string(n) + " opened"); },
            [this](int n, std::string const& t) { add(std::to_string(n) + " text " + t); },
            [this](int n, std::string const& b) { add(std::to_string(n) + " binary " + std::to_string(b.size())); },
            [this](int n, std::string const& r) { add(std::to_string(n) + " closed " + r); }};
  }
  std::vector<std::string> all() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool waitFor(std::string const& start, std::chrono::milliseconds timeout = 10s) const {
    auto const until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      for (auto const& l : all())
        if (l.rfind(start, 0) == 0) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }

 private:
  void add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST(WebSocketAddress, OnlyWsAndWssWithAHost) {
  struct {
    char const* url;
    bool valid;
    char const* host;
    char const* port;
    char const* target;
  } const cases[] = {
      {"wss://games.example.org:443/", true, "games.example.org", "443", "/"},
      {"ws://127.0.0.1:8080", true, "127.0.0.1", "8080", "/"},
      {"wss://h?x=1", true, "h", "443", "/?x=1"},
      {"ws://[::1]:9/p", true, "::1", "9", "/p"},
      {"http://h/", false, "", "", ""},
      {"wss://", false, "", "", ""},
      {"wss://user@h/", false, "", "", ""},
      {"wss://h:99999/", false, "", "", ""},
      {"wss://h:x/", false, "", "", ""},
      {"not a url", false, "", "", ""},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.url);
    auto const a = host::parseWebSocketAddress(c.url);
    EXPECT_EQ(a.valid, c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(a.host, c.host);
    EXPECT_EQ(a.port, c.port);
    EXPECT_EQ(a.target, c.target);
  }
}

TEST(WebSocketClient, TextAndBinaryBothWaysThenAPeerClose) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "wss" : "ws");
    GameServer server({.tls = tls});
    Reports reports;
    {
      WebSocketClient client(reports.handlers(), {.caFile = server.certificateFile()});
      client.connect(7, server.url());
      ASSERT_TRUE(reports.waitFor("7 opened"));
      client.sendText(R"({"t":"ping","id":3})");
      ASSERT_TRUE(reports.waitFor("7 text"));
      server.send({{"t", "said"}, {"text", "\xC3\xA9"}});
      server.sendBinary(std::string("\x01\x02\x03", 3));
      ASSERT_TRUE(reports.waitFor("7 binary"));
      client.sendBinary(std::string("\x09\x00", 2));
      ASSERT_TRUE(server.waitFor([&] { return server.transcript().size() >= 5; }));
      server.close(4001, "gone fishing");
      ASSERT_TRUE(reports.waitFor("7 closed"));
      std::this_thread::sleep_for(50ms);
      EXPECT_THAT(reports.all(), ElementsAre("7 opened", R"(7 text {"id":3,"t":"pong"})",
                                             "7 text {\"t\":\"said\",\"text\":\"\xC3\xA9\"}", "7 binary 3",
                                             "7 closed closed by the server (4001): gone fishing"));
    }
    auto const t = server.transcript();
    EXPECT_TRUE(t.back().fromClient && t.back().binary);
    EXPECT_EQ(t.back().data, std::string("\x09\x00", 2));
  }
}

TEST(WebSocketClient, EverySocketEndIsReportedOnce) {
  GameServer server;
  struct Case {
    char const* name;
    std::function<void()> end;
    char const* reason;
  } const cases[] = {
      {"abrupt close", [&] { server.drop(); }, ""},
      {"text that is not UTF-8", [&] { server.sendText("\xFF\xFE"); }, ""},
      {"a frame over the limit", [&] { server.sendText(std::string(2048, 'x')); }, "limit"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    Reports reports;
    WebSocketClient client(reports.handlers(), {.maxMessage = 1024});
    client.connect(1, server.url());
    ASSERT_TRUE(reports.waitFor("1 opened"));
    c.end();
    ASSERT_TRUE(reports.waitFor("1 closed"));
    std::this_thread::sleep_for(50ms);
    auto const all = reports.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_THAT(all[1], HasSubstr(c.reason));
  }
}

TEST(WebSocketClient, FailuresToConnect) {
  GameServer untrusted({.tls = true});
  std::string refused;
  {
    GameServer gone;
    refused = gone.url();
  }
  struct {
    char const* name;
    std::string url;
    char const* reason;
  } const cases[] = {
      {"bad address", "https://x/", "bad address"},
      {"nobody listening", refused, "refused"},
      {"an untrusted certificate", untrusted.url(), "certificate verify failed"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    Reports reports;
    WebSocketClient client(reports.handlers());
    client.connect(3, c.url);
    ASSERT_TRUE(reports.waitFor("3 closed"));
    auto const all = reports.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_THAT(all[0], HasSubstr(c.reason));
  }
}

TEST(WebSocketClient, AClosedOrReplacedSocketReportsNothingMore) {
  GameServer server;
  Reports reports;
  WebSocketClient client(reports.handlers());
  client.connect(1, server.url());
  ASSERT_TRUE(reports.waitFor("1 opened"));
  client.connect(2, server.url());
  ASSERT_TRUE(reports.waitFor("2 opened"));
  server.send({{"t", "x"}}, 1);  // the old socket
  server.close(1000, "", 1);
  client.close();
  server.send({{"t", "y"}}, 2);
  client.sendText("dropped");
  std::this_thread::sleep_for(200ms);
  EXPECT_THAT(reports.all(), ElementsAre("1 opened", "2 opened"));
  EXPECT_TRUE(server.waitFor([&] { return server.openConnections() == 0; }));
}

}  // namespace
}  // namespace orv::test
