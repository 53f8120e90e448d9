// One handle driven through orv.h by a random caller: keys (presses and
// releases of every action), frames of random length, the display read,
// rows chosen, volumes set, the history and the voice panel counted, with
// the build's own sounds. What the handle keeps must level off and stay
// under its bounds, however long it runs: "rss_mb" is the process's
// resident memory grown over the row's start once the calls are done,
// "rss_peak_mb" the most it grew at any sample (every 5,000 calls), and
// "heap_mb" the allocator's blocks in use grown over the row's start (glibc)
// once the calls are done: what the handle holds, where the resident figure
// also counts what other rows or the handle freed and the allocator kept.
// Target under 200 MB: decoded sounds nothing plays are kept to 128 MB (a
// game's sounds with the menus'), the rest is what the handle plays and shows.

#if ORV_BENCH_HOST

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>

#if defined(__GLIBC__)  // defined by <cstdlib> where it is glibc
#include <malloc.h>
#endif

#include "api/orv.h"
#include "support/temp_dir.h"

namespace {

double residentMb() {
  std::ifstream statm("/proc/self/statm");
  double size = 0;
  double resident = 0;
  statm >> size >> resident;
  return resident * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The allocator's blocks in use, those of its heaps and those mapped apart;
// 0 where the C library does not say (not glibc).
double heapInUseMb() {
#if defined(__GLIBC__)
  struct mallinfo2 const info = ::mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
#else
  return 0.0;
#endif
}

int speak(void*, char const*, void*) { return 0; }  // the core paces speech by its own estimate

void BM_RandomHandle(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto const calls = static_cast<std::int64_t>(state.range(0));
  int const actions[] = {1, 2, 3, 4, 5, 6, 7, 7, 7, 8, 9, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                         18, 19, 20, 25, 26, 27, 28, 29, 30, 31, 32, 34, 35, 45};
  for (auto _ : state) {
    orv::test::TempDir data;
    double const before = residentMb();
    double const heapBefore = heapInUseMb();
    double peak = before;
    orv_host host{};
    host.speak = speak;
    orv_handle* h = orv_create(ORV_RESOURCE_DIR, data.path().c_str(), "en", &host);
    orv_start(h);
    std::mt19937 random(1);
    for (std::int64_t i = 0; i < calls; ++i) {
      unsigned const r = random() % 100;
      if (r < 45) {
        int const action = actions[random() % std::size(actions)];
        orv_input(h, action, 1, 0);
        orv_input(h, action, 0, 0);
      } else if (r < 85) {
        orv_update(h, static_cast<double>(random() % 50) / 1000.0);
      } else if (r < 90) {
        for (int k = 0, n = orv_display_line_count(h); k < n; ++k) benchmark::DoNotOptimize(orv_display_line(h, k));
        benchmark::DoNotOptimize(orv_display_title(h));
      } else if (r < 93) {
        orv_display_choose(h, static_cast<int>(random() % 10));
      } else if (r < 95) {
        benchmark::DoNotOptimize(orv_history_count(h));
      } else if (r < 97) {
        orv_set_volume(h, static_cast<int>(random() % 4), static_cast<int>(random() % 101));
      } else {
        benchmark::DoNotOptimize(orv_voice_line_count(h));
      }
      if (i % 5000 == 0) peak = std::max(peak, residentMb());
    }
    double const after = residentMb();
    double const heapAfter = heapInUseMb();
    orv_goodbye(h);
    state.counters["rss_mb"] = after - before;
    state.counters["rss_peak_mb"] = std::max(peak, after) - before;
    state.counters["heap_mb"] = heapAfter - heapBefore;
  }
  state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_RandomHandle)->Arg(60000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

#endif
