#pragma once
// A client over an in-process transport that records what is sent and lets
// a test inject socket events, with the log in a fresh data folder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/log.h"
#include "base/paths.h"
#include "net/online_client.h"
#include "net/transport.h"
#include "support/temp_dir.h"

namespace orv::test {

class FakeTransport : public net::Transport {
 public:
  // `readAhead`: messages are read (and prepared) on the transport's thread,
  // as the host's are.
  explicit FakeTransport(bool readAhead = false) : net::Transport(readAhead) {}
  void connect(std::string const& host, int port, std::string const& path) override {
    close();
    connects.push_back(host + ":" + std::to_string(port) + path);
    open = true;
  }
  void send(std::string const& text) override { sent.push_back(text); }
  void sendBinary(std::string const& bytes) override { binary.push_back(bytes); }
  void close() override {
    // Like the host's: queued events of the old socket are dropped.
    dropEvents();
    if (open) ++closes;
    open = false;
  }

  void opened() { pushEvent({0, ""}); }
  void text(std::string const& message) { pushEvent({1, message}); }
  void message(nlohmann::json const& m) { pushEvent({1, m.dump()}); }
  void closed(std::string const& reason) { pushEvent({2, reason}); }
  void other(std::uint32_t kind) { pushEvent({kind, ""}); }

  std::vector<std::string> connects;
  std::vector<std::string> sent;
  std::vector<std::string> binary;
  int closes = 0;
  bool open = false;
};

class NetTest : public ::testing::Test {
 protected:
  NetTest() {
    paths::configure(dir.path(), dir / "data", "en");
    log::open();
  }

  // Connected: "welcome" received. Sends cleared.
  void connectNow() {
    client.connect("en");
    transport.opened();
    transport.text(R"({"t":"welcome","server":"test"})");
    client.update(0.01);
    ASSERT_EQ(client.status, net::Status::Connected);
    transport.sent.clear();
  }
  // Connected and signed in as `name`, the held answer released.
  void signIn(std::string const& name = "Ann") {
    connectNow();
    receive({{"t", "logged_in"}, {"name", name}, {"token", "tok"}});
    receive({{"t", "casino"}});
    net::Reply r;
    while (client.nextReply(r)) {
    }
    net::CasinoEvent e;
    while (client.nextEvent(e)) {
    }
    transport.sent.clear();
  }
  void receive(nlohmann::json const& message) { client.receive(message.dump()); }
  void receiveText(std::string const& text) { client.receive(text); }
  // The messages sent so far, parsed.
  std::vector<nlohmann::json> sentMessages() const {
    std::vector<nlohmann::json> out;
    for (auto const& s : transport.sent) out.push_back(nlohmann::json::parse(s));
    return out;
  }
  std::vector<std::string> sentTypes() const {
    std::vector<std::string> out;
    for (auto const& m : sentMessages()) out.push_back(m.value("t", ""));
    return out;
  }
  std::vector<std::string> logged(std::string const& start = "online: ") const {
    return logLines(dir / "data" / "debug.txt", start);
  }
  std::vector<net::CasinoEvent> drainEvents() {
    std::vector<net::CasinoEvent> out;
    net::CasinoEvent e;
    while (client.nextEvent(e)) out.push_back(e);
    return out;
  }
  std::vector<net::Reply> drainReplies() {
    std::vector<net::Reply> out;
    net::Reply r;
    while (client.nextReply(r)) out.push_back(r);
    return out;
  }

  TempDir dir;
  FakeTransport transport;
  net::OnlineClient client{transport};
};

}  // namespace orv::test
