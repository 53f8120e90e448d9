// A settings file the player names may be a megabyte of nothing but
// brackets: refusing it must cost a scan, not a parse that walks all of it
// (under the sanitizers such a file held the import for seconds). A real
// export of the same size is parsed beside it for comparison.

#include <benchmark/benchmark.h>

#include <string>

#include "base/json.h"

namespace {

void BM_DeepJsonRefused(benchmark::State& state) {
  std::string const text(std::size_t{1} << 20, '[');
  for (auto _ : state) {
    auto parsed = orv::parseJson(text);
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_DeepJsonRefused)->Unit(benchmark::kMicrosecond);

void BM_DeepJsonJustAboveTheLimitThenLong(benchmark::State& state) {
  // Past the limit early, then a megabyte of flat content.
  std::string text(orv::kMaxJsonDepth + 1, '[');
  while (text.size() < (std::size_t{1} << 20)) text += "1,";
  text += "1";
  text.append(orv::kMaxJsonDepth + 1, ']');
  for (auto _ : state) {
    auto parsed = orv::parseJson(text);
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_DeepJsonJustAboveTheLimitThenLong)->Unit(benchmark::kMicrosecond);

}  // namespace
