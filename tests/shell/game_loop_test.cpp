// The terminal host's own loop, on a clock of the test's: the keys it reads
// from a pseudo-terminal are dated by the time it read them, whatever it
// waits to tell a press from a held key's repeat, and the core acts on them
// as of then. The latency test, with Space on its beats, hears them on the
// beat within a frame, the keyboard's figures told or not.

#include "game_loop.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "api/api_instance.h"
#include "frame/context.h"
#include "host_callbacks.h"
#include "support/test_host.h"
#include "terminal.h"
#include "told_repeat.h"

namespace orv::shell {
namespace {

using namespace std::chrono_literals;
using Clock = LoopSystem::Clock;
using Millis = std::chrono::milliseconds;

// The test's time, which passes only where the loop waits; the bytes of a
// script are written to the terminal when their time comes.
class ScriptedSystem : public LoopSystem {
 public:
  ScriptedSystem(int master, orv_handle* core, std::optional<RepeatSettings> told)
      : master_(master), core_(core), told_(told) {}

  void at(Millis when, std::string bytes) { script_.emplace(start_ + when, std::move(bytes)); }
  Clock::time_point start() const { return start_; }

  Clock::time_point now() override { return now_; }

  int wait(pollfd* fds, int count, Clock::time_point until) override {
    drain();
    if (!script_.empty() && script_.begin()->first <= until) {
      now_ = std::max(now_, script_.begin()->first);
      std::string const bytes = script_.begin()->second;
      script_.erase(script_.begin());
      if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return -1;
      // The bytes reach the terminal's side in a moment of real time: a
      // generous guard, not a budget.
      return settled(::poll(fds, static_cast<nfds_t>(count), 5000));
    }
    now_ = std::max(now_, until);
    return settled(::poll(fds, static_cast<nfds_t>(count), 0));
  }

  std::unique_ptr<RepeatSource> repeatSource(int) override { return toldRepeat(told_); }

 private:
  // The core dates a key by the real time since its frame began and the
  // key's age; here all time is the script's, and none passes between a
  // frame and the keys read before the next.
  int settled(int polled) {
    core_->context->lastUpdate = std::chrono::steady_clock::now() + std::chrono::hours(1);
    return polled;
  }
  // What the program printed, read so that it never blocks on a full pty.
  void drain() {
    char sink[4096];
    while (::read(master_, sink, sizeof sink) > 0) {
    }
  }

  int master_;
  orv_handle* core_;
  std::optional<RepeatSettings> told_;
  Clock::time_point const start_ = Clock::now();
  Clock::time_point now_ = start_;
  std::multimap<Clock::time_point, std::string> script_;
};

// The latency test's figure when Space is pressed on each of its beats,
// through the loop: Enter starts the clicks, the first a second later, then
// one every 600 ms, twelve in all.
std::string latencyOnTheBeats(std::optional<RepeatSettings> told) {
  test::TestHost host;
  host.start();
  host.press(actions::Activate);
  host.tick();
  if (!host.chooseByKeys(host.phrase("latency.title")) || !host.chooseByKeys(host.phrase("latency.start")))
    return "no way to the latency test";
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "no pseudo-terminal";
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  int quit[2];
  if (::pipe(quit) != 0) return "no pipe";
  {
    ScriptedSystem system(master, host.handle(), told);
    system.at(100ms, "\r");
    for (int k = 0; k < 12; ++k) system.at(100ms + 1000ms + Millis(600 * k), " ");
    system.at(12s, "\x03");  // Ctrl+C ends the loop
    HostState state;
    Terminal terminal(slave, slave);
    runGameLoop(host.handle(), state, terminal, slave, quit[0], system);
  }
  ::close(quit[0]);
  ::close(quit[1]);
  ::close(slave);
  ::close(master);
  std::string const log = host.log();
  std::size_t const at = log.find("latency test: ");
  return at == std::string::npos ? "no figure in:\n" + log : log.substr(at, log.find('\n', at) - at);
}

TEST(GameLoop, TheLatencyTestHearsPressesOnTheBeatWithinAFrame) {
  // Not told; told the figures of X's default, whose first delay is near
  // the beats' 600 ms. (Told a first delay of the beat, every other Space
  // is the first repeat of a hold, as the README says.)
  for (std::optional<RepeatSettings> const told :
       {std::optional<RepeatSettings>(), std::optional<RepeatSettings>(RepeatSettings{660ms, 40ms, true})}) {
    SCOPED_TRACE(told ? std::to_string(told->delay.count()) + "/" + std::to_string(told->interval.count()) : "not told");
    std::string const line = latencyOnTheBeats(told);
    EXPECT_NE(line.find("8 presses with the beats (12 in all)"), std::string::npos) << line;
    std::size_t const median = line.find("median ");
    ASSERT_NE(median, std::string::npos) << line;
    // Within the loop's frame of 10 ms.
    EXPECT_LE(std::abs(std::atoi(line.c_str() + median + 7)), 10) << line;
  }
}

}  // namespace
}  // namespace orv::shell
