#pragma once
// Players who come to the scripted server's casino and leave it on their
// own, as on a busy evening: a thread that, every `gap` drawn between its
// bounds, signs one more of them in or lets one go, up to `size` at once.
// Each is a bare client of its own over a real WebSocket.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "support/server/game_server.h"

namespace orv::test {

class Crowd {
 public:
  struct Options {
    int size = 20;
    std::chrono::milliseconds shortestGap{200};
    std::chrono::milliseconds longestGap{800};
    std::uint32_t seed = 1;
  };
  // The accounts are made here ("C01", "C02", ...); the comings and goings
  // begin at once.
  Crowd(GameServer& server, Options options);
  ~Crowd();
  Crowd(Crowd const&) = delete;
  Crowd& operator=(Crowd const&) = delete;

  // Comings and goings so far.
  int came() const { return came_; }
  int left() const { return left_; }

 private:
  void run();

  GameServer& server_;
  Options options_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> came_{0};
  std::atomic<int> left_{0};
  std::thread thread_;
};

}  // namespace orv::test
