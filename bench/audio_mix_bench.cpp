// The cost of mixing the Main output: one 10 ms period with 1 or 100 placed
// sounds playing (half of them on Effects, through the room), without a room
// and in each of the two rooms, pulled from a fake device exactly as an audio
// thread would. "realtime" is the mix time as a fraction of the audio's
// duration (the share of one core that mixing takes); the target is at most
// 0.05.

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/fake_backend.h"

namespace {

std::filesystem::path writeNoise() {
  auto path = std::filesystem::temp_directory_path() /
              ("orv_audio_mix_bench_" + std::to_string(getpid()) + ".wav");
  std::vector<float> samples(44100);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> noise(-0.01f, 0.01f);
  for (float& s : samples) s = noise(random);
  SF_INFO info{};
  info.channels = 1;
  info.samplerate = 44100;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  return path;
}

void BM_MixMain(benchmark::State& state) {
  auto path = writeNoise();
  auto backend = std::make_unique<orv::audio::FakeBackend>();
  orv::audio::FakeBackend* fake = backend.get();
  orv::AudioEngine engine(std::move(backend));
  engine.start(std::vector<std::string>(5, ""));
  engine.setPlace(static_cast<orv::Place>(state.range(1)));
  std::vector<std::unique_ptr<orv::Sound>> sounds;
  for (int i = 0; i < state.range(0); ++i) {
    auto sound = engine.loadPlaced(path, i % 2 ? orv::Bus::Ambience : orv::Bus::Effects);
    sound->setPan(static_cast<float>(i % 41) / 10.0f - 2.0f);
    sound->setDistance(static_cast<float>(i % 5) + 0.5f);
    sound->setLooping(true);
    sound->play();
    sounds.push_back(std::move(sound));
  }
  unsigned const frames = engine.sampleRate() / 100;  // 10 ms
  for (auto _ : state) benchmark::DoNotOptimize(fake->pull("", frames));
  state.counters["realtime"] = benchmark::Counter(
      0.010 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  sounds.clear();
  std::filesystem::remove(path);
}
BENCHMARK(BM_MixMain)
    ->ArgNames({"sounds", "place"})
    ->ArgsProduct({{1, 100}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
