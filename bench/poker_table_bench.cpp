// The frames of a poker table through the host interface while bots play a
// ten-seat hand (the player folds whenever the turn comes), over a data
// folder on disk while the data files' writer is kept busy: each iteration
// is one orv_update of a sixtieth of a second, timed alone. "p99_ms" is the
// 99th percentile of all frames; about one in two hundred does work (a bot's
// decision, a hand's start and the checkpoint handed to the writer), so the
// "busy_" figures are those of the frames that did: "busy_p99_ms" at or
// below 1 ms, and "max_ms", the slowest frame, at or below 2 ms. No frame
// waits on the disk. "cpu_p99_ms" and "cpu_max_ms" are the same frames on
// the main thread's processor clock.

#if ORV_BENCH_HOST

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "api/orv.h"
#include "busy_writer.h"
#include "frame_times.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;

void BM_PokerTableFrames(benchmark::State& state) {
  TestHost host({.speech = orv::test::SpeechMode::AtOnce});
  host.start();
  host.tickUntil([&] { return host.display().title == host.phrase("platform.main_menu"); });
  bool opened = host.choose(host.phrase("platform.games")) && host.choose(host.phrase("platform.table_create")) &&
                host.choose(host.phrase("platform.category_casino")) && host.choose(host.phrase("poker.name"));
  for (int i = 0; i < 9; ++i) host.press(ORV_ACTION_ADD_BOT);
  host.tick();
  // The table may say "Loading…" first and open the game a few frames on.
  opened = opened && host.choose(host.phrase("platform.table_start")) &&
           host.tickThroughLoading([&] { return host.display().title == host.phrase("poker.name"); });
  if (!opened) {
    state.SkipWithError("the poker table did not open");
    return;
  }
  std::string const check = host.phrase("poker.your_turn_check");
  std::string const call = host.phrase("poker.your_turn_call");
  std::string const turn = call.substr(0, call.find('{'));
  host.clearCalls();

  orv::bench::BusyWriter busy(host.dataDir());
  std::vector<double> frames, cpu;
  for (auto _ : state) {
    if (host.saidStarting(check) || host.saidStarting(turn)) {
      host.press(ORV_ACTION_POKER_FOLD);  // fold: the question, up to yes, yes
      host.press(ORV_ACTION_UP);
      host.press(ORV_ACTION_ACTIVATE);
      host.clearCalls();
    }
    auto const begin = std::chrono::steady_clock::now();
    double const work = orv::bench::threadSeconds();
    orv_update(host.handle(), 1.0 / 60);
    cpu.push_back(orv::bench::threadSeconds() - work);
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.SetIterationTime(seconds);
    frames.push_back(seconds);
  }
  orv::bench::reportFrames(state, std::move(frames));
  // The same frames on the main thread's own processor clock: a slow frame
  // here is the program's work, one slow only above is the machine's.
  std::sort(cpu.begin(), cpu.end());
  if (!cpu.empty()) {
    state.counters["cpu_p99_ms"] = cpu[cpu.size() * 99 / 100] * 1000;
    state.counters["cpu_max_ms"] = cpu.back() * 1000;
  }
}
BENCHMARK(BM_PokerTableFrames)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

#endif
