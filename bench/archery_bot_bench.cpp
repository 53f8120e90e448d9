// The cost of a bot's choice of release time, and of the referee's frames
// with a bot in them: the one in which it starts to draw and chooses (target:
// 1 ms at the 99th percentile, "p99_ms") and the one in which it lets go
// (scoring, the next turn and the autosave handed to the data files'
// writer); then whole matches of bots frame by frame. The one-pass search is
// compared with the replay of the sweep for every candidate.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/data_file_writer.h"
#include "base/lang.h"
#include "busy_writer.h"
#include "frame_times.h"
#include "base/paths.h"
#include "base/storage.h"
#include "frame/context.h"
#include "games/archery/bot_aim.h"
#include "games/archery/local_host.h"

namespace {

void BM_ArcheryBotAim(benchmark::State& state) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> start(-350, 350);
  for (auto _ : state) benchmark::DoNotOptimize(orv::archeryBotAim(static_cast<int>(rng() % 16), start(rng), 1));
}
BENCHMARK(BM_ArcheryBotAim);

void BM_ArcheryBotAimReplays(benchmark::State& state) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> start(-350, 350);
  for (auto _ : state)
    benchmark::DoNotOptimize(orv::archeryBotAimPlain(static_cast<int>(rng() % 16), start(rng), 1));
}
BENCHMARK(BM_ArcheryBotAimReplays)->Unit(benchmark::kMillisecond);

nlohmann::json eightBots() {
  nlohmann::json players = nlohmann::json::array();
  for (int i = 1; i <= 8; ++i)
    players.push_back({{"account", -i}, {"name", "Bot " + std::to_string(i)}, {"alive", true}, {"present", true}});
  return {{"players", players}, {"order", {0, 1, 2, 3, 4, 5, 6, 7}}};
}

// Frames of a match of eight bots, the bot's timer set so that each update
// takes the step of `botState`.
void botFrames(benchmark::State& state, int botState) {
  auto const dir = std::filesystem::temp_directory_path() / ("orv_archery_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  orv::paths::configure(dir, dir, "en");
  orv::Storage storage;
  orv::Lang lang;
  orv::Context ctx;
  ctx.storage = &storage;
  ctx.lang = &lang;
  nlohmann::json const match = eightBots();
  auto host = std::make_unique<orv::LocalHost>(ctx, "archery", 0, &match, 0);
  std::vector<double> frames;
  for (auto _ : state) {
    state.PauseTiming();
    if (!host->live) host = std::make_unique<orv::LocalHost>(ctx, "archery", 0, &match, 0);
    host->botState = botState;
    host->botAt = host->clock;
    host->events.clear();
    state.ResumeTiming();
    auto const begin = std::chrono::steady_clock::now();
    host->update(ctx, 0.01);
    frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
  }
  std::sort(frames.begin(), frames.end());
  if (!frames.empty()) {
    state.counters["p50_ms"] = frames[frames.size() / 2];
    state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
  }
  host.reset();
  // The writer thread may still be renaming a save into the folder.
  orv::flushDataFiles();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
// The frame in which a bot starts to draw and chooses its release.
void BM_ArcheryBotChoiceFrame(benchmark::State& state) { botFrames(state, orv::LocalHost::kWaiting); }
BENCHMARK(BM_ArcheryBotChoiceFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The frame in which a bot lets go: scoring, the next turn, and the
// autosave handed to the writer.
void BM_ArcheryBotShotFrame(benchmark::State& state) { botFrames(state, orv::LocalHost::kDrawing); }
BENCHMARK(BM_ArcheryBotShotFrame)->Unit(benchmark::kMicrosecond)->Iterations(500);

// A whole match of eight bots, frame after frame of a sixtieth of a second,
// over a data folder on disk while the data files' writer is kept busy: the
// autosave after every arrow is handed to the writer, never waited for.
// Targets as at the poker table: "busy_p99_ms" at or below 1 ms over the
// frames that did work, "max_ms" at or below 2 ms.
void BM_ArcheryMatchFrames(benchmark::State& state) {
  auto const dir = std::filesystem::temp_directory_path() / ("orv_archery_match_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  orv::paths::configure(dir, dir, "en");
  orv::Storage storage;
  orv::Lang lang;
  orv::Context ctx;
  ctx.storage = &storage;
  ctx.lang = &lang;
  nlohmann::json const match = eightBots();
  std::vector<double> frames;
  {
    orv::bench::BusyWriter busy(dir);
    auto host = std::make_unique<orv::LocalHost>(ctx, "archery", 0, &match, 0);
    for (auto _ : state) {
      if (!host->live) {
        state.PauseTiming();
        host = std::make_unique<orv::LocalHost>(ctx, "archery", 0, &match, 0);
        state.ResumeTiming();
      }
      host->events.clear();
      auto const begin = std::chrono::steady_clock::now();
      host->update(ctx, 1.0 / 60);
      double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      state.SetIterationTime(seconds);
      frames.push_back(seconds);
    }
    host.reset();
  }
  orv::bench::reportFrames(state, std::move(frames));
  // The writer thread may still be renaming a save into the folder.
  orv::flushDataFiles();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_ArcheryMatchFrames)->UseManualTime()->Iterations(30000)->Unit(benchmark::kMicrosecond);

}  // namespace
