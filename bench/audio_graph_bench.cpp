// The main thread's cost of changing the mixing graph while a card mixes
// every 5 ms: a fire-and-forget sound started among 200 live nodes (100
// placed sounds, each with its panner), and 50 sounds freed in one frame
// (their destruction and the frame's update). Counters are microseconds:
// p50, p99 and max of single calls on the wall clock, and the same of the
// thread's processor time (cpu_), which leaves out waits for a core on a
// busy machine; targets p99 <= 50 us for playOnce and <= 500 us for freeing
// 50 sounds.

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "audio_scene.h"

namespace {

using orv::bench::NoiseFile;
using orv::bench::Scene;
using Clock = std::chrono::steady_clock;

void BM_PlayOnceAmongLiveNodes(benchmark::State& state) {
  NoiseFile loop("graph_loop", 44100);
  NoiseFile click("graph_click", 441);  // 10 ms
  Scene scene(loop.path(), 100, orv::Place::Taps, false);
  orv::AudioEngine& engine = *scene.engine;
  engine.lengthOf(click.path());  // decoded once, as a game's preloaded folder
  scene.startMixing();
  std::vector<double> calls, cpu;
  int n = 0;
  for (auto _ : state) {
    float pan = static_cast<float>(n % 5) / 2.0f - 1.0f;
    double cpuStart = orv::bench::threadMicros();
    auto start = Clock::now();
    engine.playOnce(click.path(), orv::Bus::Effects, pan, 0.5f, 1.0f, 2.0f, 0.0);
    double took = orv::bench::microsSince(start);
    cpu.push_back(orv::bench::threadMicros() - cpuStart);
    state.SetIterationTime(took / 1e6);
    calls.push_back(took);
    // A frame of a game starts four sounds, then updates.
    if (++n % 4 == 0) {
      state.PauseTiming();
      engine.update();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      state.ResumeTiming();
    }
  }
  scene.stopMixing();
  orv::bench::reportPercentiles(state, calls);
  orv::bench::reportPercentiles(state, cpu, "cpu_");
}
BENCHMARK(BM_PlayOnceAmongLiveNodes)->Iterations(4000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FreeFiftySoundsInOneFrame(benchmark::State& state) {
  NoiseFile loop("free_loop", 44100);
  Scene scene(loop.path(), 100, orv::Place::Taps, false);
  orv::AudioEngine& engine = *scene.engine;
  scene.startMixing();
  std::vector<double> frames, cpu;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<orv::Sound>> sounds;
    for (int i = 0; i < 50; ++i) {
      sounds.push_back(engine.loadPlaced(loop.path(), orv::Bus::Effects));
      sounds.back()->setPan(0.5f);
      sounds.back()->play();
    }
    engine.update();
    std::this_thread::sleep_for(std::chrono::milliseconds(7));
    state.ResumeTiming();
    double cpuStart = orv::bench::threadMicros();
    auto start = Clock::now();
    sounds.clear();
    engine.update();
    double took = orv::bench::microsSince(start);
    cpu.push_back(orv::bench::threadMicros() - cpuStart);
    state.SetIterationTime(took / 1e6);
    frames.push_back(took);
  }
  scene.stopMixing();
  orv::bench::reportPercentiles(state, frames);
  orv::bench::reportPercentiles(state, cpu, "cpu_");
}
BENCHMARK(BM_FreeFiftySoundsInOneFrame)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
