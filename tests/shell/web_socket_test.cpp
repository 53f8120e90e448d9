// The hosts' WebSocket client against the scripted game server: opening,
// frames both ways, every way a socket ends, TLS trust, and replaced or
// closed sockets staying silent.

#include "web_socket.h"
#include "net_host.h"
#include "web_socket_address.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "support/allocation_count/allocation_count.h"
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
  // The handlers hold `this`, so the Reports must outlive the client: the tests declare it before
  // the client, which is then destroyed first.
  host::WebSocketHandlers handlers() {
    return {[this](int n) { add(std::to_string(n) + " opened"); },
            [this](int n, std::string const& t) { add(std::to_string(n) + " text " + t); },
            [this](int n, std::string const& b) { add(std::to_string(n) + " binary " + std::to_string(b.size())); },
            [this](int n, std::string const& r) { add(std::to_string(n) + " closed " + r); }};
  }
  // A copy made under the lock, so that a test can look through it while further reports come in.
  std::vector<std::string> all() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Compares only the beginning of a line, so "1 closed" matches whatever reason follows. It looks
  // through all reports since the start: one that came before the call counts too.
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

// A peer on 127.0.0.1 that accepts one client and reads nothing until told
// to (a link slower than the voice): its tiny receive buffer keeps the
// kernel from hiding the stall. Then it reads everything, and the close.
class StalledPeer {
 public:
  struct Frame {
    bool binary = false;
    std::string data;
  };

  StalledPeer() : acceptor_(io_) {
    // Port 0 lets the system pick a free port, which is read back below for url().
    boost::asio::ip::tcp::endpoint const at(boost::asio::ip::make_address("127.0.0.1"), 0);
    acceptor_.open(at.protocol());
    // Set before listen(), since an accepted TCP socket takes its buffer size from the listening
    // one.
    acceptor_.set_option(boost::asio::socket_base::receive_buffer_size(4096));
    acceptor_.bind(at);
    acceptor_.listen();
    // With a blocking accept, run() could not look at stop_, and the destructor would wait forever
    // for a client that never came.
    acceptor_.non_blocking(true);
    port_ = acceptor_.local_endpoint().port();
    thread_ = std::thread([this] { run(); });
  }
  // read() frees a thread that waits for reading_, and stop_ ends the accept loop. Past those,
  // only a failing read ends run(), so the client must be closed or destroyed before the join: the
  // tests declare the peer before the client.
  ~StalledPeer() {
    read();
    stop_.store(true);
    thread_.join();
  }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Cannot be taken back, and may be called before a client connects: run() then does not wait at
  // all.
  void read() {
    {
      std::lock_guard lock(mutex_);
      reading_ = true;
    }
    changed_.notify_all();
  }
  // Waits (bounded) until the client's close came or the socket ended.
  bool waitForEnd() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [this] { return ended_; });
  }
  std::vector<Frame> frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  // The code in the client's close frame; -1 when the socket ended without one, 0 when the opening
  // handshake failed or nothing has ended yet. Ask after waitForEnd().
  int closeCode() const {
    std::lock_guard lock(mutex_);
    return closeCode_;
  }

 private:
  void run() {
    namespace websocket = boost::beast::websocket;
    boost::asio::ip::tcp::socket socket(io_);
    boost::system::error_code ec;
    while (!stop_.load()) {
      acceptor_.accept(socket, ec);
      if (!ec) break;
      std::this_thread::sleep_for(2ms);
    }
    if (stop_.load()) return;
    // The handshake and the reads below are synchronous and have to wait for data instead of
    // failing at once.
    socket.non_blocking(false);
    websocket::stream<boost::asio::ip::tcp::socket> ws(std::move(socket));
    // The handshake is answered before the wait for reading_, so the client reports "opened" while
    // its frames pile up unread.
    ws.accept(ec);
    if (ec) return finish(0);
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return reading_; });
    }
    for (;;) {
      // A new buffer for each message, because read() appends to the one it is given.
      boost::beast::flat_buffer buffer;
      ws.read(buffer, ec);
      // The read that meets the client's close frame also answers it and then fails with `closed`;
      // only then does reason() hold the client's code.
      if (ec) return finish(ec == websocket::error::closed ? static_cast<int>(ws.reason().code) : -1);
      // Locked only after the blocking read, so frames() never waits for the network.
      std::lock_guard lock(mutex_);
      frames_.push_back({ws.got_binary(), boost::beast::buffers_to_string(buffer.data())});
    }
  }
  void finish(int code) {
    {
      std::lock_guard lock(mutex_);
      closeCode_ = code;
      ended_ = true;
    }
    changed_.notify_all();
  }

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  unsigned short port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool reading_ = false;
  bool ended_ = false;
  int closeCode_ = 0;
  std::vector<Frame> frames_;
  std::thread thread_;
};

// Voice on a link that stopped: the host holds 200 ms of it at most (the
// newest), the delay never grows, and no text is ever dropped or held
// behind the voice.
TEST(WebSocketClient, VoiceNeverQueuesBehindAPeerThatStopsReading) {
  StalledPeer peer;
  Reports reports;
  WebSocketClient client(reports.handlers());
  client.connect(1, peer.url());
  ASSERT_TRUE(reports.waitFor("1 opened"));
  client.sendText("first");
  constexpr int kFrames = 20000;
  std::size_t mostWaiting = 0;
  std::array<char, 1000> frame{};
  for (int i = 0; i < kFrames; ++i) {
    // Each frame begins with its own index, which tells the receiving side later which ones were
    // kept.
    std::memcpy(frame.data(), &i, sizeof i);
    client.sendBinary(frame.data(), frame.size());
    mostWaiting = std::max(mostWaiting, client.waitingBinary());
    if (i % 1000 == 999) std::this_thread::sleep_for(1ms);  // the network thread writes what it can
  }
  // Sent while the peer is still stalled, after the last voice frame: the text has to get past the
  // voice held at that moment.
  client.sendText("last");
  EXPECT_LE(mostWaiting, WebSocketClient::kBinarySlots);
  // Without a single drop the limit above would hold for a fast link too and prove nothing.
  EXPECT_GT(client.droppedBinary(), 0u) << "the link never stalled";

  peer.read();
  auto const arrived = [&] {
    auto const f = peer.frames();
    return std::any_of(f.begin(), f.end(), [](auto const& x) { return !x.binary && x.data == "last"; });
  };
  // The voice still held when the text went out follows it: waited for by
  // its frame, not by a time that a loaded machine can miss.
  auto const newestArrived = [&] {
    auto const f = peer.frames();
    return std::any_of(f.begin(), f.end(), [](auto const& x) {
      // Stays -1 for a text, which therefore cannot pass for the newest frame, 19999.
      int index = -1;
      if (x.binary) std::memcpy(&index, x.data.data(), sizeof index);
      return index == kFrames - 1;
    });
  };
  auto const until = std::chrono::steady_clock::now() + 10s;
  // Running out of time is no failure here; the expectations below then say what is missing.
  while (!(arrived() && newestArrived()) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(5ms);
  }
  auto const frames = peer.frames();
  std::vector<std::string> texts;
  std::size_t voiceAfterLast = 0;
  int newest = -1;
  for (auto const& f : frames) {
    if (!f.binary) {
      texts.push_back(f.data);
    } else {
      // Counts the voice frames that arrived behind the text "last", in the order the peer read
      // them.
      if (!texts.empty() && texts.back() == "last") ++voiceAfterLast;
      // Overwritten by each voice frame, so it ends as the index of the last to arrive, which must
      // be 19999.
      std::memcpy(&newest, f.data.data(), sizeof newest);
    }
  }
  EXPECT_THAT(texts, ElementsAre("first", "last"));
  EXPECT_LE(voiceAfterLast, WebSocketClient::kBinarySlots + 1) << "at most 200 ms waited behind the text";
  EXPECT_EQ(newest, kFrames - 1) << "the newest voice is kept, the oldest dropped";
  EXPECT_LT(frames.size(), static_cast<std::size_t>(kFrames));
}

// The program leaving, or the core closing: "going away".
TEST(WebSocketClient, ClosesWithGoingAway) {
  for (bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "destroyed" : "closed");
    StalledPeer peer;
    // The peer reads from the start, or it would not come to the close frame.
    peer.read();
    Reports reports;
    auto client = std::make_unique<WebSocketClient>(reports.handlers());
    client->connect(1, peer.url());
    ASSERT_TRUE(reports.waitFor("1 opened"));
    if (destroyed)
      client.reset();
    else
      client->close();
    ASSERT_TRUE(peer.waitForEnd());
    // 1001 is the WebSocket status code for "going away".
    EXPECT_EQ(peer.closeCode(), 1001);
  }
}

// A text sent just before the close (the client's goodbye) goes out first;
// a peer that never answers the closing handshake holds the end of the
// program a moment only (a second by design; the bound here is generous).
TEST(WebSocketClient, TheLastTextGoesOutBeforeTheCloseAndADeadPeerHoldsNothing) {
  {
    StalledPeer peer;
    peer.read();
    Reports reports;
    WebSocketClient client(reports.handlers());
    client.connect(1, peer.url());
    ASSERT_TRUE(reports.waitFor("1 opened"));
    std::array<char, 1000> voice{};
    // Voice sent ahead of the goodbye. How much of it arrives is not checked, only that none comes
    // after the text.
    for (int i = 0; i < 20; ++i) client.sendBinary(voice.data(), voice.size());
    client.sendText(R"({"t":"bye"})");
    client.close();
    ASSERT_TRUE(peer.waitForEnd());
    auto const frames = peer.frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_FALSE(frames.back().binary);
    EXPECT_EQ(frames.back().data, R"({"t":"bye"})");
    EXPECT_EQ(peer.closeCode(), 1001);
  }
  {
    StalledPeer peer;  // never reads again: no answer to the close
    Reports reports;
    auto client = std::make_unique<WebSocketClient>(reports.handlers());
    client->connect(1, peer.url());
    ASSERT_TRUE(reports.waitFor("1 opened"));
    client->sendText(R"({"t":"bye"})");
    client->close();
    auto const start = std::chrono::steady_clock::now();
    // Only the destructor is timed: it has to give up on the closing handshake by itself.
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  }
}

#if !ORV_SANITIZED
// The voice sending thread hands every frame over without allocating.
TEST(WebSocketClient, SendingAVoiceFrameAllocatesNothing) {
  StalledPeer peer;
  peer.read();
  Reports reports;
  WebSocketClient client(reports.handlers());
  client.connect(1, peer.url());
  ASSERT_TRUE(reports.waitFor("1 opened"));
  std::array<char, 1003> frame{};
  AllocationCounts counts;
  std::thread sender([&] {
    // These twenty go out uncounted, so that whatever the first sends set up once is not held
    // against the later ones.
    for (int i = 0; i < 20; ++i) client.sendBinary(frame.data(), frame.size());
    counts = countAllocations([&] {
      for (int i = 0; i < 300; ++i) {
        client.sendBinary(frame.data(), frame.size());
        if (i % 10 == 0) std::this_thread::sleep_for(1ms);
      }
    });
  });
  // The counts are written on the sender's thread and may be read only after the join.
  sender.join();
  EXPECT_EQ(counts.allocations, 0);
  EXPECT_EQ(counts.frees, 0);
  // No allocations would mean little if nothing had been sent, so at least one frame has to
  // arrive.
  auto const until = std::chrono::steady_clock::now() + 10s;
  while (peer.frames().empty() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(peer.frames().empty());
}
#endif

// Read by libcurl's URL parser; what is wrong with an address is said in
// words, never quoting the address.
TEST(WebSocketAddress, OnlyWsAndWssWithAHost) {
  // A missing port follows the scheme (443 for wss, 80 for ws), a missing path becomes "/" (so
  // "?x=1" gives "/?x=1"), a fragment is dropped, and an IPv6 host loses its brackets.
  struct {
    std::string url;
    bool valid;
    char const* host;
    char const* port;
    char const* target;
    char const* problem;  // a part of what is said, for an address that cannot be used
  } const cases[] = {
      {"wss://games.example.org:443/", true, "games.example.org", "443", "/", ""},
      {"ws://127.0.0.1:8080", true, "127.0.0.1", "8080", "/", ""},
      {"wss://h?x=1", true, "h", "443", "/?x=1", ""},
      {"ws://[::1]:9/p", true, "::1", "9", "/p", ""},
      {"WS://h/#fragment", true, "h", "80", "/", ""},
      {"http://h/", false, "", "", "", "ws:// or wss://"},
      {"127.0.0.1:4000", false, "", "", "", "ws:// or wss://"},
      {"not a url", false, "", "", "", "ws:// or wss://"},
      {"wss://", false, "", "", "", "host"},
      {"wss://user@h/", false, "", "", "", "password"},
      {"wss://h:99999/", false, "", "", "", "Port number"},
      {"ws://h:99999999999/", false, "", "", "", "Port number"},
      {"wss://h:x/", false, "", "", "", "Port number"},
      {"ws://h:0/", false, "", "", "", "port is 0"},
      {"ws://[::1", false, "", "", "", "IPv6"},
      {"ws://[fe80::1%25eth0]/", false, "", "", "", "interface"},
      {"ws://" + std::string(10000, 'a') + "/", false, "", "", "", "longer than 253"},
  };
  for (auto const& c : cases) {
    // Shortened because one address is over 10000 characters long.
    SCOPED_TRACE(c.url.substr(0, 40));
    auto const a = host::parseWebSocketAddress(c.url);
    EXPECT_EQ(a.valid, c.valid);
    // An empty `problem` is part of any text, so for the usable addresses this line checks
    // nothing.
    EXPECT_THAT(a.problem, ::testing::HasSubstr(c.problem));
    // The check of the server option must agree with the parser: it has something to say exactly
    // when the address is not valid.
    EXPECT_EQ(host::serverOptionProblem(c.url).empty(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(a.host, c.host);
    EXPECT_EQ(a.port, c.port);
    EXPECT_EQ(a.target, c.target);
  }
}

// The log never shows a user name, password, query or fragment, also when
// a password holds "/", "#" or "?"; an address that cannot be used is
// logged as what is wrong with it.
TEST(WebSocketAddress, TheLogShowsItWithoutSecrets) {
  // An address is shown as written otherwise: a port that is the default stays, and a missing path
  // is not filled in. In "ann:se/cretC@" the host part ends at the slash, so "se" is read as the
  // port, and the message about it does not quote it.
  struct {
    char const* url;
    char const* logged;
  } const cases[] = {
      {"ws://alice:hunter2@127.0.0.1:47000/?key=abc", "ws://127.0.0.1:47000/"},
      {"wss://bob@games.example.org/play#token", "wss://games.example.org/play"},
      {"wss://games.example.org:443/", "wss://games.example.org:443/"},
      {"ws://127.0.0.1:8080", "ws://127.0.0.1:8080"},
      {"ws://[::1]:9/p?q", "ws://[::1]:9/p"},
      {"ws://ann:se/cretC@127.0.0.1:42599/", "(an address that cannot be used: Port number was not a decimal number between 0 and 65535)"},
      {"ws://ann:sec#ret@127.0.0.1/", "(an address that cannot be used: Port number was not a decimal number between 0 and 65535)"},
      {"ws://ann:sec?ret@127.0.0.1/", "(an address that cannot be used: Port number was not a decimal number between 0 and 65535)"},
      {"wss://h:1@x@h2:9?k=v", "(an address that cannot be used: Bad hostname)"},
      {"user:pw@host/path?secret", "(an address that cannot be used: it does not begin with ws:// or wss://)"},
      {"", ""},
  };
  for (auto const& c : cases) EXPECT_EQ(host::addressForLog(c.url), c.logged) << c.url;
}

TEST(WebSocketClient, TextAndBinaryBothWaysThenAPeerClose) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "wss" : "ws");
    GameServer server({.tls = tls});
    Reports reports;
    {
      // The server's own certificate is given as the trusted one; without it the wss round would
      // fail as in FailuresToConnect.
      WebSocketClient client(reports.handlers(), {.caFile = server.certificateFile()});
      client.connect(7, server.url());
      ASSERT_TRUE(reports.waitFor("7 opened"));
      client.sendText(R"({"t":"ping","id":3})");
      ASSERT_TRUE(reports.waitFor("7 text"));
      server.send({{"t", "said"}, {"text", "\xC3\xA9"}});
      // The length is given because a zero byte would end a plain literal, as in the two bytes
      // sent back below.
      server.sendBinary(std::string("\x01\x02\x03", 3));
      ASSERT_TRUE(reports.waitFor("7 binary"));
      client.sendBinary(std::string("\x09\x00", 2));
      // Five entries: the ping, its pong, the text "said" and one binary frame each way. The
      // server closes only once the client's frame is in, or the close could overtake it.
      ASSERT_TRUE(server.waitFor([&] { return server.transcript().size() >= 5; }));
      server.close(4001, "gone fishing");
      ASSERT_TRUE(reports.waitFor("7 closed"));
      // Time for a report too many to show up in the exact list below.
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
  // All cases share one server, but each has its own client, so each connection is number 1 again.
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
    // The limit is for the third case, whose text of 2048 bytes is twice as long; the other two
    // stay far below it.
    WebSocketClient client(reports.handlers(), {.maxMessage = 1024});
    client.connect(1, server.url());
    ASSERT_TRUE(reports.waitFor("1 opened"));
    c.end();
    ASSERT_TRUE(reports.waitFor("1 closed"));
    std::this_thread::sleep_for(50ms);
    auto const all = reports.all();
    // "opened" and one "closed", nothing twice. Where `reason` is empty, the wording is left open.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_THAT(all[1], HasSubstr(c.reason));
  }
}

TEST(WebSocketClient, FailuresToConnect) {
  GameServer untrusted({.tls = true});
  std::string refused;
  {
    // Started only to get an address: once it is destroyed at the end of the block, nobody listens
    // at that port.
    GameServer gone;
    refused = gone.url();
  }
  struct {
    char const* name;
    std::string url;
    char const* reason;
  } const cases[] = {
      {"bad address", "https://x/", "bad address: it does not begin with ws:// or wss://"},
      {"nobody listening", refused, "refused"},
      {"an untrusted certificate", untrusted.url(), "certificate verify failed"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    Reports reports;
    // No certificate file is given, so nothing vouches for the TLS server's certificate and the
    // third case fails.
    WebSocketClient client(reports.handlers());
    client.connect(3, c.url);
    ASSERT_TRUE(reports.waitFor("3 closed"));
    auto const all = reports.all();
    // A connection that fails reports its end alone, without an "opened" before it, even when the
    // address was never tried.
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
  // Connecting again while the first socket is open replaces it, and no "1 closed" is reported.
  client.connect(2, server.url());
  ASSERT_TRUE(reports.waitFor("2 opened"));
  server.send({{"t", "x"}}, 1);  // the old socket
  server.close(1000, "", 1);
  client.close();
  // Both directions after close(): what the server still sends is not reported, and the text below
  // is dropped without a word.
  server.send({{"t", "y"}}, 2);
  client.sendText("dropped");
  // Silence cannot be waited for, so the test gives late reports a fixed time to show up.
  std::this_thread::sleep_for(200ms);
  EXPECT_THAT(reports.all(), ElementsAre("1 opened", "2 opened"));
  // The sockets must really be gone at the server too, not just silent at the client.
  EXPECT_TRUE(server.waitFor([&] { return server.openConnections() == 0; }));
}

}  // namespace
}  // namespace orv::test
