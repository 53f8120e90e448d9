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

std::string phrase(TestHost& host, char const* key) { return orv_phrase(host.handle(), key); }

void choose(TestHost& host, std::string const& line) {
  auto const lines = host.display().lines;
  auto const at = std::find(lines.begin(), lines.end(), line);
  if (at == lines.end()) return;
  orv_display_choose(host.handle(), static_cast<int>(at - lines.begin()));
  host.tick();
}

bool saidStarting(TestHost& host, std::string const& start) {
  auto const said = host.textsOf("speak");
  return std::any_of(said.begin(), said.end(), [&](std::string const& s) { return s.starts_with(start); });
}

void BM_PokerTableFrames(benchmark::State& state) {
  TestHost host({.speech = orv::test::SpeechMode::AtOnce});
  host.start();
  host.tickUntil([&] { return host.display().title == phrase(host, "platform.main_menu"); });
  choose(host, phrase(host, "platform.games"));
  choose(host, phrase(host, "platform.table_create"));
  choose(host, phrase(host, "platform.category_casino"));
  choose(host, phrase(host, "poker.name"));
  for (int i = 0; i < 9; ++i) host.press(18);
  host.tick();
  choose(host, phrase(host, "platform.table_start"));
  if (host.display().title != phrase(host, "poker.name")) {
    state.SkipWithError("the poker table did not open");
    return;
  }
  std::string const check = phrase(host, "poker.your_turn_check");
  std::string const call = phrase(host, "poker.your_turn_call");
  std::string const turn = call.substr(0, call.find('{'));
  host.clearCalls();

  std::vector<double> frames;
  for (auto _ : state) {
    if (saidStarting(host, check) || saidStarting(host, turn)) {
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
