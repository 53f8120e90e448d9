/*
 * Plays a second person through a socket whose callbacks store what arrives while the test's
 * thread polls for it. Texts that parse as JSON objects and binary frames go to separate lists
 * under one mutex. The constructor waits for the socket to open, and signIn then sends a login and
 * waits for its answers through next.
 */
#include "support/server/server_player.h"

#include <chrono>
#include <thread>

namespace orv::test {

using namespace std::chrono_literals;
using nlohmann::json;

// Malformed text parses to a discarded value instead of throwing, and add drops it. The wait ends
// after 5 seconds without an error.
ServerPlayer::ServerPlayer(GameServer& server)
    : socket_({[this](int) { opened_ = true; },
               [this](int, std::string const& t) { add(json::parse(t, nullptr, false)); },
               [this](int, std::string const& b) {
                 std::lock_guard lock(mutex_);
                 frames_.push_back(b);
               },
               [](int, std::string const&) {}},
              host::WebSocketOptions{.caFile = server.certificateFile()}) {
  socket_.connect(1, server.url());
  // Frames sent before the socket opened would be dropped.
  auto const until = std::chrono::steady_clock::now() + 5s;
  while (!opened_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
}

bool ServerPlayer::signIn(std::string const& name, std::string const& password) {
  send({{"t", "login"}, {"name", name}, {"password", password}});
  return next("logged_in") && next("casino");
}

// Messages of other types stay queued for later calls.
std::optional<json> ServerPlayer::next(std::string const& type) {
  auto const until = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < until) {
    {
      // The lock ends before the sleep, or add could not deliver the awaited message.
      std::lock_guard lock(mutex_);
      for (std::size_t i = 0; i < messages_.size(); ++i) {
        if (messages_[i].value("t", "") != type) continue;
        json m = messages_[i];
        messages_.erase(messages_.begin() + static_cast<std::ptrdiff_t>(i));
        return m;
      }
    }
    std::this_thread::sleep_for(2ms);
  }
  return std::nullopt;
}

bool ServerPlayer::has(std::string const& type) {
  std::lock_guard lock(mutex_);
  for (auto const& m : messages_)
    if (m.value("t", "") == type) return true;
  return false;
}

std::vector<std::string> ServerPlayer::frames() {
  std::lock_guard lock(mutex_);
  return frames_;
}

void ServerPlayer::add(json m) {
  if (!m.is_object()) return;
  std::lock_guard lock(mutex_);
  messages_.push_back(std::move(m));
}

}  // namespace orv::test
