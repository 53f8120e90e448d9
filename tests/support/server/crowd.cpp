/*
 * Signs bare clients in and out at random on a thread of its own, from construction until the
 * destructor stops and joins it. The server is held by reference and must outlive the crowd.
 */
#include "support/server/crowd.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/server/server_player.h"

namespace orv::test {

namespace {

// Counts from one with at least two digits: 0 gives "C01" and 9 gives "C10".
std::string nameOf(int i) {
  std::string const n = std::to_string(i + 1);
  return (n.size() < 2 ? "C0" : "C") + n;
}

}  // namespace

Crowd::Crowd(GameServer& server, Options options) : server_(server), options_(options) {
  for (int i = 0; i < options_.size; ++i) server_.addAccount(nameOf(i), "secret");
  thread_ = std::thread([this] { run(); });
}

Crowd::~Crowd() {
  stopping_ = true;
  thread_.join();
}

// Each round brings someone in or lets someone go. With a size of 20 and 15 present, 6 of the 21
// equally likely draws bring one more.
void Crowd::run() {
  std::mt19937 random(options_.seed);
  std::uniform_int_distribution<long long> gap(options_.shortestGap.count(), options_.longestGap.count());
  std::vector<std::unique_ptr<ServerPlayer>> in(static_cast<std::size_t>(options_.size));
  int present = 0;
  while (!stopping_) {
    // Set before the work, so the time a sign-in takes counts towards the gap.
    auto const wake = std::chrono::steady_clock::now() + std::chrono::milliseconds(gap(random));
    // Fuller rooms lose people more often than they gain them.
    bool const comes = present == 0 || (present < options_.size && std::uniform_int_distribution<int>(
                                                                          0, options_.size)(random) >= present);
    // The empty seats when someone comes, the taken ones when someone goes.
    std::vector<std::size_t> pool;
    for (std::size_t i = 0; i < in.size(); ++i)
      if ((in[i] == nullptr) == comes) pool.push_back(i);
    std::size_t const who = pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
    if (comes) {
      auto player = std::make_unique<ServerPlayer>(server_);
      // A failed sign-in leaves the seat empty and the counts alone; a later round may try it
      // again.
      if (player->signIn(nameOf(static_cast<int>(who)), "secret")) {
        in[who] = std::move(player);
        ++present;
        ++came_;
      }
    } else {
      in[who].reset();
      --present;
      ++left_;
    }
    while (!stopping_ && std::chrono::steady_clock::now() < wake) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace orv::test
