// Hensprint's frames deep into a run, with the build's own sounds on a fake
// sound card: the hen stands on a grass lane at row 0, 500 or 1000 while the
// traffic of that depth goes by (the farmer kept away, a crash undone). Per
// 10 ms frame: the game's update with the audio update that publishes it
// (target: 1 ms at the 99th percentile, "update_ms_p99"; "update_cpu_ms_"
// the same frames on the main thread's own processor clock, which leaves
// out the time a busy machine kept the thread waiting), and the mix of one
// 10 ms period on the mixing thread's clock (target: 5 % of a core at the
// 99th percentile, "mix_pct_p99"). "voices" counts the vehicle sounds
// playing, "vehicles" the vehicles on the road, both per frame on average.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/fake_backend.h"
#include "audio_scene.h"
#include "base/data_file_writer.h"
#include "base/lang.h"
#include "base/paths.h"
#include "base/settings.h"
#include "frame/context.h"
#include "games/hen_sprint/hensprint_game.h"

namespace {

#ifdef ORV_BENCH_HOST
void BM_HensprintFrames(benchmark::State& state) {
  int const row = static_cast<int>(state.range(0));
  auto const data = std::filesystem::temp_directory_path() / ("orv_hensprint_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(data);
  orv::paths::configure(ORV_RESOURCE_DIR, data, "en");

  auto backend = std::make_unique<orv::audio::FakeBackend>();
  orv::audio::FakeBackend* fake = backend.get();
  orv::AudioEngine audio(std::move(backend));
  audio.start(std::vector<std::string>(5, ""));
  orv::Settings settings;
  orv::Lang lang;
  orv::Context ctx;
  ctx.audio = &audio;
  ctx.settings = &settings;
  ctx.lang = &lang;

  {
    orv::HensprintGame game(11u);
    game.context = &ctx;
    game.loadSounds(ctx);
    game.nextRow = std::max(row - 5, 0);
    while (game.nextRow < row + 15) game.spawnLane(ctx);
    game.lanes[row].kind = orv::HensprintGame::kGrass;
    game.lanes[row].hasTree = false;
    game.cell = {0, row};
    game.y = row;
    game.bestRow = row;
    game.state = orv::HensprintGame::kRunning;
    auto frame = [&] {
      game.farmer = row - 20;
      if (game.state == orv::HensprintGame::kOver) game.state = orv::HensprintGame::kRunning;
      game.update(ctx, 0.01);
      audio.update();
    };
    // Thirty seconds of traffic first, so that every lane has its vehicles.
    for (int i = 0; i < 3000; ++i) frame();

    unsigned const period = audio.sampleRate() / 100;
    std::vector<float> out(std::size_t{period} * 2);
    std::vector<double> updates, updatesCpu, mixes;
    double voices = 0, vehicles = 0;
    for (auto _ : state) {
      auto const begin = std::chrono::steady_clock::now();
      double const work = orv::bench::threadMicros();
      frame();
      updatesCpu.push_back((orv::bench::threadMicros() - work) / 1000);
      updates.push_back(orv::bench::microsSince(begin) / 1000);
      double const cpu = orv::bench::threadMicros();
      fake->pull("", out.data(), period);
      mixes.push_back((orv::bench::threadMicros() - cpu) / 10000 * 100);
      benchmark::DoNotOptimize(out.data());
      for (auto const& v : game.vehicles) {
        vehicles += 1;
        if (v.sound && v.sound->isPlaying()) voices += 1;
      }
    }
    orv::bench::reportPercentiles(state, updates, "update_ms_");
    orv::bench::reportPercentiles(state, updatesCpu, "update_cpu_ms_");
    orv::bench::reportPercentiles(state, mixes, "mix_pct_");
    double const frames = static_cast<double>(updates.size());
    state.counters["voices"] = frames > 0 ? voices / frames : 0;
    state.counters["vehicles"] = frames > 0 ? vehicles / frames : 0;
  }
  // The writer thread may still be renaming a save into the folder.
  orv::flushDataFiles();
  std::error_code ignored;
  std::filesystem::remove_all(data, ignored);
}
BENCHMARK(BM_HensprintFrames)->Arg(0)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(3000);
#endif

}  // namespace
