// The cost of mixing the Main output: one 10 ms period with 1 or 100 placed
// sounds playing (half of them on Effects, through the room), without a room
// and in each of the two rooms, panned plainly or rendered binaurally by the
// stand-in renderer, pulled from a fake device exactly as an audio thread
// would. "realtime" is the mix time as a fraction of the audio's duration
// (the share of one core that mixing takes); the target is at most 0.05.
//
// BM_MixMain mixes period after period, so the caches stay warm. The paced
// variant mixes one period every 10 ms and sleeps in between, as a sound
// card's thread does, so each mix starts with caches that other work has
// cooled; its p50, p99 and max are shares of a core per period on the wall
// clock, cpu_ the same in the thread's processor time (which leaves out
// waits for a core on a busy machine).

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "audio_scene.h"

namespace {

using orv::bench::NoiseFile;
using orv::bench::Scene;

constexpr auto kPeriod = std::chrono::milliseconds(10);

bool sceneArgsUsable(benchmark::State& state) {
  if (state.range(2) && !orv::bench::offerRenderer()) {
    state.SkipWithError("no stand-in renderer in this build");
    return false;
  }
  return true;
}

void BM_MixMain(benchmark::State& state) {
  if (!sceneArgsUsable(state)) return;
  NoiseFile noise("mix", 44100);
  Scene scene(noise.path(), static_cast<int>(state.range(0)),
              static_cast<orv::Place>(state.range(1)), state.range(2) != 0);
  unsigned const frames = scene.engine->sampleRate() / 100;  // 10 ms
  for (auto _ : state) scene.mix(frames);
  state.counters["realtime"] = benchmark::Counter(
      0.010 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixMain)
    ->ArgNames({"sounds", "place", "binaural"})
    ->ArgsProduct({{1, 100}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_MixMainPaced(benchmark::State& state) {
  if (!sceneArgsUsable(state)) return;
  NoiseFile noise("paced", 44100);
  Scene scene(noise.path(), static_cast<int>(state.range(0)),
              static_cast<orv::Place>(state.range(1)), state.range(2) != 0);
  unsigned const frames = scene.engine->sampleRate() / 100;
  std::vector<double> shares, cpuShares;
  auto next = std::chrono::steady_clock::now();
  for (auto _ : state) {
    next += kPeriod;
    std::this_thread::sleep_until(next);
    double cpuStart = orv::bench::threadMicros();
    auto start = std::chrono::steady_clock::now();
    scene.mix(frames);
    double took = orv::bench::microsSince(start);
    cpuShares.push_back((orv::bench::threadMicros() - cpuStart) / 10000.0);
    state.SetIterationTime(took / 1e6);
    shares.push_back(took / 10000.0);
  }
  orv::bench::reportPercentiles(state, shares);
  orv::bench::reportPercentiles(state, cpuShares, "cpu_");
}
BENCHMARK(BM_MixMainPaced)
    ->ArgNames({"sounds", "place", "binaural"})
    ->ArgsProduct({{100}, {0, 1, 2}, {0, 1}})
    ->Iterations(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
