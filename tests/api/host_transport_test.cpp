// The transport over the host's socket callbacks: connection numbers, events
// of old connections refused, close dropping what was queued.

#include <gmock/gmock.h>

#include "api/api_instance.h"
#include "net/kept_bytes.h"
#include "net/message_reader.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> drain(net::Transport& t) {
  std::vector<std::string> out;
  net::Transport::Event e;
  t.awaitRead();
  while (t.poll(e)) {
    // Text comes read by the transport's own thread, the core's frame
    // left only the handling.
    if (e.kind == 1) {
      EXPECT_TRUE(e.parsed) << e.text;
    }
    out.push_back(std::to_string(e.kind) + ":" + e.text);
  }
  return out;
}

// The host started and its client connected, welcomed by the server; the
// connection's number.
int welcomed(TestHost& host) {
  orv_handle* h = host.handle();
  host.start();
  h->online->connect("en");
  int const id = static_cast<int>(h->transport->current());
  orv_net_opened(h, id);
  orv_net_received(h, id, R"({"t":"welcome"})");
  host.tick();
  return id;
}

TEST(HostTransport, NumbersConnectionsAndRefusesEventsOfOthers) {
  TestHost host;
  orv_handle* h = host.handle();
  api::HostTransport& t = *h->transport;

  orv_net_opened(h, 0);  // before any connection
  t.connect("games.example.org", 443, "/");
  orv_net_opened(h, 1);
  orv_net_received(h, 1, "a");
  orv_net_closed(h, 1, nullptr);
  orv_net_received(h, 0, "never");
  EXPECT_THAT(drain(t), ElementsAre("0:", "1:a", "2:"));

  orv_net_received(h, 1, "queued, then dropped by the new connect");
  host.clearCalls();
  t.connect("games.example.org", 443, "/");
  orv_net_received(h, 1, "late");
  orv_net_received(h, 2, "b");
  EXPECT_THAT(drain(t), ElementsAre("1:b"));
  auto const calls = host.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].what, "net_close");
  EXPECT_EQ(calls[1].what, "net_connect");
  EXPECT_THAT(calls[1].texts, ElementsAre("wss://games.example.org:443/"));
  EXPECT_THAT(calls[1].numbers, ElementsAre(2));
}

TEST(HostTransport, AfterCloseNothingIsSentOrQueued) {
  TestHost host;
  orv_handle* h = host.handle();
  api::HostTransport& t = *h->transport;
  t.send("before any connection");
  t.connect("x", 443, "/");
  t.send("one");
  t.sendBinary("\x01\x02");
  host.clearCalls();
  t.close();
  t.close();
  t.send("two");
  t.sendBinary("\x03");
  orv_net_received(h, 1, "late");
  EXPECT_TRUE(drain(t).empty());
  EXPECT_THAT(host.textsOf("net_close"), ElementsAre(""));
  EXPECT_TRUE(host.callsOf("net_send_text").empty());
  EXPECT_TRUE(host.callsOf("net_send_binary").empty());
}

TEST(HostTransport, BinaryFramesGoToTheHandlerOfTheCurrentConnectionOnly) {
  TestHost host;
  orv_handle* h = host.handle();
  api::HostTransport& t = *h->transport;
  std::vector<std::string> frames;
  t.setBinaryHandler([&](std::string_view bytes) { frames.push_back(std::string(bytes)); });
  t.connect("x", 443, "/");
  t.connect("x", 443, "/");
  orv_net_received_binary(h, 2, "\x01\x00\x02", 3);
  orv_net_received_binary(h, 1, "old", 3);
  orv_net_received_binary(h, 2, "x", 0);
  orv_net_received_binary(h, 2, nullptr, 4);
  EXPECT_THAT(frames, ElementsAre(std::string("\x01\x00\x02", 3)));
  t.setBinaryHandler(nullptr);
  orv_net_received_binary(h, 2, "dropped", 7);  // no handler: nothing happens
  EXPECT_EQ(frames.size(), 1u);
}

// A text the transport's own thread read keeps only its start: what waits
// is the message read, not the text beside it. The client still goes by the
// text's length as it came: a game message past its bound is refused, the
// log naming its size, and a secret message is logged by type and size.
TEST(HostTransport, ATextReadKeepsOnlyItsStartAndTheClientGoesByItsLength) {
  TestHost host;
  orv_handle* h = host.handle();
  api::HostTransport& t = *h->transport;
  t.connect("x", 443, "/");
  std::string const said = R"({"t":"said","from":"Ann","text":")" + std::string(100000, 'w') + "\"}";
  orv_net_received(h, 1, said.c_str());
  t.awaitRead();
  std::size_t const queued = t.queuedBytes();
  net::Transport::Event e;
  ASSERT_TRUE(t.poll(e));
  EXPECT_TRUE(e.parsed);
  EXPECT_EQ(e.text, said.substr(0, net::Transport::kKeptTextBytes));
  EXPECT_EQ(e.text.capacity(), net::Transport::kKeptTextBytes) << "the text's buffer given back";
  EXPECT_EQ(e.bytes(), said.size());
  EXPECT_EQ(e.message["text"].get_ref<std::string const&>().size(), 100000u);
  EXPECT_EQ(queued, e.text.size() + e.held);
  EXPECT_EQ(t.queuedBytes(), 0u);

  int const id = welcomed(host);
  net::OnlineClient& client = *h->online;
  std::string const view = R"({"t":"poker_view","pad":")" + std::string(net::kMaxGameMessageBytes, 'p') + "\"}";
  std::string const told = R"({"t":"told","from":"Bob","text":")" + std::string(1000, 's') + R"(","to":7})";
  int const refused = client.refused;
  orv_net_received(h, id, view.c_str());
  orv_net_received(h, id, told.c_str());
  host.tick();
  EXPECT_EQ(client.refused, refused + 2);
  EXPECT_TRUE(client.gameEvents.empty());
  std::string const log = host.log();
  EXPECT_NE(log.find("a \"poker_view\" message of " + std::to_string(view.size()) + " bytes"), std::string::npos)
      << log;
  EXPECT_NE(log.find("[a \"told\" message of " + std::to_string(told.size()) + " bytes]"), std::string::npos) << log;
  EXPECT_EQ(log.find("sss"), std::string::npos) << "a private line never logged";
}

// A table list is read into the client's records by the transport's own
// thread, as the client would read it: up to the list's bound in bytes,
// with room for no more; a bad entry still refuses the message whole.
TEST(HostTransport, ATableListIsReadAheadOfTheCoreThreadAsTheClientReadsIt) {
  TestHost host;
  orv_handle* h = host.handle();
  api::HostTransport& t = *h->transport;
  auto const list = [](int count, nlohmann::json bad = nullptr) {
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
      nlohmann::json players = nlohmann::json::array();
      for (int k = 0; k < 64; ++k) {
        std::string name = "Player" + std::to_string(i * 64 + k);
        name.resize(20, 'x');
        players.push_back(name);
      }
      items.push_back({{"id", i + 1}, {"game", "poker"}, {"host", "Ann"}, {"players", players}, {"max", 64}});
    }
    if (!bad.is_null()) items.push_back(bad);
    return nlohmann::json{{"t", "tables"}, {"items", items}}.dump();
  };
  std::string const many = list(1000);
  t.connect("x", 443, "/");
  orv_net_received(h, 1, many.c_str());
  orv_net_received(h, 1, R"({"t":"said","from":"Ann","text":"hi"})");
  t.awaitRead();
  net::Transport::Event e;
  ASSERT_TRUE(t.poll(e));
  EXPECT_TRUE(e.prepared.has_value()) << "a table list, read ahead";
  EXPECT_EQ(e.message, nlohmann::json({{"t", "tables"}})) << "and its tree let go";
  EXPECT_LT(e.held, net::kMaxListBytes + 1024);
  ASSERT_TRUE(t.poll(e));
  EXPECT_FALSE(e.prepared.has_value()) << "any other message, left to its handler";

  int const id = welcomed(host);
  net::OnlineClient& client = *h->online;
  orv_net_received(h, id, many.c_str());
  host.tick();
  ASSERT_FALSE(client.tables.empty());
  std::size_t const fit = (net::kMaxListBytes - sizeof client.tables) / net::keptBytes(client.tables[0]);
  EXPECT_EQ(client.tables.size(), fit) << "as many as the bound takes";
  EXPECT_EQ(client.tables.capacity(), fit);
  EXPECT_LE(net::keptBytes(client.tables), net::kMaxListBytes);
  EXPECT_EQ(client.tables.back().id, static_cast<int>(fit));
  EXPECT_EQ(client.tables.back().players.size(), 64u);
  auto const refused = client.refused;
  std::string const bad = list(3, {{"id", "seven"}});
  orv_net_received(h, id, bad.c_str());
  host.tick();
  EXPECT_EQ(client.refused, refused + 1);
  EXPECT_EQ(client.tables.size(), fit) << "the list as it was";
  EXPECT_NE(host.log().find("items[3]"), std::string::npos) << "the bad entry named";

  // The same list read on the core thread (the client closes the
  // connection when it goes).
  net::OnlineClient plain(t);
  plain.receive(many);
  ASSERT_EQ(plain.tables.size(), client.tables.size());
  EXPECT_EQ(plain.tables.back().players, client.tables.back().players);
}

}  // namespace
}  // namespace orv::test
