#pragma once
// The scene the audio benchmarks measure: an AudioEngine on a fake device
// (with the stand-in binaural renderer when it is built), placed sounds of
// looping noise, and a mixing thread that pulls 5 ms periods on a real
// clock the way a sound card calls back.

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/fake_backend.h"
#include "base/paths.h"
#include "base/program_dir.h"

namespace orv::bench {

// A mono WAV of quiet noise, `frames` long at 44100 Hz, removed with the object.
class NoiseFile {
 public:
  NoiseFile(std::string const& name, std::size_t frames) {
    path_ = std::filesystem::temp_directory_path() /
            ("orv_bench_" + std::to_string(getpid()) + "_" + name + ".wav");
    std::vector<float> samples(frames);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.01f, 0.01f);
    for (float& s : samples) s = noise(random);
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 44100;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path_.c_str(), SFM_WRITE, &info);
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
  }
  ~NoiseFile() { std::filesystem::remove(path_); }
  std::filesystem::path const& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Puts the stand-in renderer where the engine looks for the library, once
// per process, before the first engine starts; false without it.
inline bool offerRenderer() {
#ifdef ORV_PHONON_STANDIN
  static bool const offered = [] {
    auto dir = std::filesystem::temp_directory_path() / ("orv_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::error_code error;
    std::filesystem::copy_file(ORV_PHONON_STANDIN, dir / "libphonon.so",
                               std::filesystem::copy_options::overwrite_existing, error);
    paths::configure(dir, dir / "data", "en");
    // The engine looks for the library beside the program.
    paths::setProgramDir(dir);
    return !error;
  }();
  return offered;
#else
  return false;
#endif
}

struct Scene {
  // `sounds` placed looping sounds, half on Effects (through the room), half
  // on Ambience, spread round the listener at distances 0.5 to 4.5.
  Scene(std::filesystem::path const& loop, int sounds, Place place, bool binaural) {
    offerRenderer();
    auto backend = std::make_unique<audio::FakeBackend>();
    fake = backend.get();
    engine = std::make_unique<AudioEngine>(std::move(backend));
    engine->start(std::vector<std::string>(5, ""));
    engine->binauralFlag().store(binaural);
    engine->setPlace(place);
    for (int i = 0; i < sounds; ++i) {
      auto sound = engine->loadPlaced(loop, i % 2 ? Bus::Ambience : Bus::Effects);
      sound->setPan(static_cast<float>(i % 41) / 10.0f - 2.0f);
      sound->setDistance(static_cast<float>(i % 5) + 0.5f);
      sound->setLooping(true);
      sound->play();
      playing.push_back(std::move(sound));
    }
    engine->update();
  }

  ~Scene() { stopMixing(); }

  // Pulls one period of `frames` from the default device.
  void mix(unsigned frames) {
    buffer.resize(std::size_t{frames} * 2);
    fake->pull("", buffer.data(), frames);
    benchmark::DoNotOptimize(buffer.data());
  }

  // A thread that pulls 5 ms periods every 5 ms until stopMixing.
  void startMixing() {
    mixer = std::thread([this] {
      unsigned const frames = engine->sampleRate() / 200;
      std::vector<float> out(std::size_t{frames} * 2);
      auto next = std::chrono::steady_clock::now();
      while (!done.load()) {
        fake->pull("", out.data(), frames);
        next += std::chrono::milliseconds(5);
        std::this_thread::sleep_until(next);
      }
    });
  }

  void stopMixing() {
    done.store(true);
    if (mixer.joinable()) mixer.join();
  }

  audio::FakeBackend* fake = nullptr;
  std::unique_ptr<AudioEngine> engine;
  std::vector<std::unique_ptr<Sound>> playing;
  std::vector<float> buffer;
  std::thread mixer;
  std::atomic<bool> done{false};
};

// Percentiles of timings in microseconds, as counters of the benchmark.
inline void reportPercentiles(benchmark::State& state, std::vector<double> samples,
                              std::string const& prefix = "", double scale = 1.0) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  auto at = [&](double q) {
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(q * samples.size()))] * scale;
  };
  state.counters[prefix + "p50"] = at(0.50);
  state.counters[prefix + "p99"] = at(0.99);
  state.counters[prefix + "max"] = samples.back() * scale;
}

inline double microsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// The calling thread's processor time in microseconds: unlike the clock on
// the wall, it leaves out the time the thread waited for a core on a busy
// machine.
inline double threadMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

}  // namespace orv::bench
