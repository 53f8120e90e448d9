#pragma once
// The figures of a run of frames: the percentile over every frame, and over
// the frames that did work (a bot's decision, a hand's start, a shot, a
// checkpoint handed to the writer), which are rare among frames of 1/60 s
// and would hide in the percentile of all.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace orv::bench {

// The calling thread's processor time in seconds: it leaves out the time a
// busy machine kept the thread waiting for a core.
inline double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frames under this did nothing but the frame's own upkeep.
constexpr double kWorkingFrame = 50e-6;

inline void reportFrames(benchmark::State& state, std::vector<double> frames) {
  std::sort(frames.begin(), frames.end());
  if (frames.empty()) return;
  auto const at = [](auto first, std::size_t count, std::size_t perCent) {
    return first[std::min(count - 1, count * perCent / 100)] * 1000;
  };
  state.counters["p99_ms"] = at(frames.begin(), frames.size(), 99);
  state.counters["max_ms"] = frames.back() * 1000;
  auto const busy = std::upper_bound(frames.begin(), frames.end(), kWorkingFrame);
  auto const count = static_cast<std::size_t>(frames.end() - busy);
  state.counters["busy_frames"] = static_cast<double>(count);
  if (count == 0) return;
  state.counters["busy_p50_ms"] = at(busy, count, 50);
  state.counters["busy_p90_ms"] = at(busy, count, 90);
  state.counters["busy_p99_ms"] = at(busy, count, 99);
}

}  // namespace orv::bench
