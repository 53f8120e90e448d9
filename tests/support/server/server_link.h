#pragma once
// Connects a test host's core to a scripted game server over a real
// WebSocket: the core's fixed game-server address is checked, then replaced
// by the server's, through the same network host the terminal uses.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "support/server/game_server.h"
#include "support/test_host.h"

namespace orv::host {
class NetHost;
}

namespace orv::test {

// Core time for the online end-to-end tests: each step gives the core the
// real time that passed since the previous one, at most `maxStep`, never
// more. The client's time-outs (a silent server, a move left unanswered)
// then run out no sooner than they would for a player, however loaded the
// machine, while a fast machine still plays at full speed.
class PacedClock {
 public:
  explicit PacedClock(double maxStep = 0.05) : maxStep_(maxStep) {}
  double step();

 private:
  double maxStep_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

class ServerLink {
 public:
  ServerLink(TestHost& host, GameServer& server);
  // The same to a server at `url` outside this process, its certificate in
  // `caFile` (empty for a plain socket).
  ServerLink(TestHost& host, std::string const& url, std::string const& caFile);
  ~ServerLink();

  // The addresses the core asked for, in order.
  std::vector<std::string> const& asked() const { return asked_; }

 private:
  TestHost& host_;
  std::vector<std::string> asked_;
  std::unique_ptr<host::NetHost> net_;
  struct Gate {
    std::mutex mutex;
    host::NetHost* net = nullptr;
  };
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

}  // namespace orv::test
