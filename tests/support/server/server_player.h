#pragma once
// A bare client of the scripted game server for the tests that need a second
// person in the casino: it speaks the protocol as JSON over the hosts'
// WebSocket client and keeps what it receives, to be taken by type.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/server/game_server.h"
#include "web_socket.h"

namespace orv::test {

class ServerPlayer {
 public:
  // Connected once this returns (within a few seconds).
  explicit ServerPlayer(GameServer& server);

  void send(nlohmann::json const& m) { socket_.sendText(m.dump()); }
  void sendBinary(std::string const& bytes) { socket_.sendBinary(bytes); }
  // Signs in to an account the server knows; true once the casino came.
  bool signIn(std::string const& name, std::string const& password);
  // The oldest message of a type not yet taken, within a few seconds.
  std::optional<nlohmann::json> next(std::string const& type);
  // Whether a message of the type came and was not taken, without waiting.
  bool has(std::string const& type);
  std::vector<std::string> frames();

 private:
  void add(nlohmann::json m);

  std::mutex mutex_;
  std::vector<nlohmann::json> messages_;
  std::vector<std::string> frames_;
  std::atomic<bool> opened_{false};
  host::WebSocketClient socket_;
};

}  // namespace orv::test
