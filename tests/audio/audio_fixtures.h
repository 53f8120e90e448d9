#pragma once
// Helpers for the audio tests: sound files written with libsndfile, a
// captured debug log, an engine on a fake audio system, and simple sources.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/data_source.h"
#include "audio/engine.h"
#include "audio/fake_backend.h"
#include "audio/panner.h"
#include "audio/sound_node.h"
#include "support/temp_dir.h"

namespace orv::test {

// Writes interleaved float samples as a 32-bit float WAV (or the given
// libsndfile format).
void writeSound(std::filesystem::path const& path, std::vector<float> const& samples,
                unsigned channels, unsigned rate, int format = 0);

// A ramp 0, 1, 2, ... scaled by `scale`, one channel.
std::vector<float> ramp(std::size_t frames, float scale);

// The data folder in a temporary folder with the debug log open.
class LogCapture {
 public:
  LogCapture();
  std::string text() const;
  std::filesystem::path const& dir() const { return dir_.path(); }

 private:
  TempDir dir_;
};

// Every bus on the default output.
inline std::vector<std::string> const kAllDefault(5, "");

// An AudioEngine over a FakeBackend; `fake` stays valid as long as the engine.
struct FakeAudio {
  explicit FakeAudio(std::vector<std::string> const& outputs = {}, unsigned devices = 0,
                     bool start = true);
  void start(std::vector<std::string> const& outputs);
  // A frame of the main thread (the engine's update, which publishes the
  // frame's sounds), then `frames` stereo frames mixed by the device.
  std::vector<float> mix(unsigned frames, std::string const& device = "");
  audio::FakeBackend* fake;
  std::unique_ptr<AudioEngine> engine;
};

// A source of a constant value that ends after `frames` frames (never when 0).
class ConstantSource final : public audio::DataSource {
 public:
  ConstantSource(float value, unsigned channels, unsigned rate, std::uint64_t frames = 0)
      : value_(value), channels_(channels), rate_(rate), frames_(frames) {}
  unsigned channels() const override { return channels_; }
  unsigned sampleRate() const override { return rate_; }
  std::uint64_t read(float* out, std::uint64_t frames) override;
  bool seek(std::uint64_t frame) override {
    cursor_ = frame;
    return true;
  }
  std::uint64_t length() const override { return frames_; }

 private:
  float value_;
  unsigned channels_;
  unsigned rate_;
  std::uint64_t frames_;
  std::uint64_t cursor_ = 0;
};

// A panner on an engine of its own, fed a constant 0.8 on each of its input
// channels; without a renderer it stays plain.
struct Placed {
  explicit Placed(int channels = 1, SteamAudio const* steam = nullptr);
  std::vector<float> read(std::size_t frames);

  audio::Engine engine{48000};
  std::atomic<bool> binaural{true};
  ConstantSource source;
  Panner panner;
  audio::NodePtr<audio::SoundNode> sound;
};

}  // namespace orv::test
