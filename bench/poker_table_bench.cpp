// The frames of a poker table through the host interface while bots play a
// ten-seat hand (the player folds whenever the turn comes): each iteration is
// one orv_update of a sixtieth of a second, timed alone. A bot's decision
// runs inside a frame and must not stall it: "p99_ms", the 99th percentile of
// the frame times, must stay at or below 1 ms. "max_ms" is the slowest frame,
// the one that writes the table's checkpoint between hands to disk; the
// "busy_" figures are those of the frames that did any work.

#if ORV_BENCH_HOST

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "api/orv.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;

void BM_PokerTableFrames(benchmark::State& state) {
  TestHost host({.speech = orv::test::SpeechMode::AtOnce});
  host.start();
  host.tickUntil([&] { return host.display().title == host.phrase("platform.main_menu"); });
  bool opened = host.choose(host.phrase("platform.games")) && host.choose(host.phrase("platform.table_create")) &&
                host.choose(host.phrase("platform.category_casino")) && host.choose(host.phrase("poker.name"));
  for (int i = 0; i < 9; ++i) host.press(18);
  host.tick();
  opened = opened && host.choose(host.phrase("platform.table_start"));
  if (!opened || host.display().title != host.phrase("poker.name")) {
    state.SkipWithError("the poker table did not open");
    return;
  }
  std::string const check = host.phrase("poker.your_turn_check");
  std::string const call = host.phrase("poker.your_turn_call");
  std::string const turn = call.substr(0, call.find('{'));
  host.clearCalls();

  std::vector<double> frames;
  for (auto _ : state) {
    if (host.saidStarting(check) || host.saidStarting(turn)) {
      host.press(66);  // fold: the question, up to yes, yes
      host.press(1);
      host.press(7);
      host.clearCalls();
    }
    auto const begin = std::chrono::steady_clock::now();
    orv_update(host.handle(), 1.0 / 60);
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.SetIterationTime(seconds);
    frames.push_back(seconds);
  }
  std::sort(frames.begin(), frames.end());
  if (!frames.empty()) {
    state.counters["p99_ms"] = frames[frames.size() * 99 / 100] * 1000;
    state.counters["max_ms"] = frames.back() * 1000;
    // Frames that did real work (a bot's decision, a hand's start and its
    // checkpoint) are about one in two hundred, so the percentile of all
    // frames hardly sees them: their own median and 90th percentile tell
    // what a decision costs.
    auto const busy = std::upper_bound(frames.begin(), frames.end(), 50e-6);
    auto const count = frames.end() - busy;
    state.counters["busy_frames"] = static_cast<double>(count);
    if (count > 0) {
      state.counters["busy_p50_ms"] = busy[count / 2] * 1000;
      state.counters["busy_p90_ms"] = busy[count * 9 / 10] * 1000;
    }
  }
}
BENCHMARK(BM_PokerTableFrames)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

#endif
