#pragma once
// Voice chat over a fake audio system (a capture device the test feeds and
// playback it pulls by hand), a transport that records what is sent, and a
// clock the test moves.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/fake_backend.h"
#include "net/transport.h"
#include "support/temp_dir.h"
#include "voice/voice_chat.h"
#include "voice/voice_clock.h"

namespace orv::test {

class FakeClock final : public voice::Clock {
 public:
  std::int64_t nowMs() const override { return ms.load(); }
  void advance(std::int64_t by) { ms.fetch_add(by); }
  std::atomic<std::int64_t> ms{1'000'000};
};

class VoiceTransport final : public net::Transport {
 public:
  void connect(std::string const&, int, std::string const&) override {}
  void send(std::string const&) override {}
  void close() override {}
  bool sendsBinary() const override { return binary; }
  // Sending thread.
  void sendBinary(std::string const& bytes) override;

  // Waits (at most 5 s) until `count` frames were sent; the frames so far.
  std::vector<std::string> waitForFrames(std::size_t count);
  std::vector<std::string> frames() const;

  bool binary = true;

 private:
  mutable std::mutex mutex_;
  std::condition_variable sent_;
  std::vector<std::string> frames_;
};

struct RigOptions {
  unsigned captureChannels = 0;  // what the default microphone reports; 0: unknown
  unsigned outputRate = 0;       // the playback device's rate; 0: any (the engine mixes at 48 kHz)
  bool start = true;             // start the audio engine
};

// The data folder in a temporary folder with the debug log open.
class VoiceRig {
 public:
  explicit VoiceRig(RigOptions options = {});
  ~VoiceRig();

  // Feeds interleaved frames to the microphone in blocks of `block` frames.
  void speak(std::vector<float> const& samples, unsigned block = 480, unsigned channels = 1);
  // A frame of the main thread, then `frames` stereo frames of the mix.
  std::vector<float> mix(unsigned frames);
  // A frame from each of `names` (lost to them, as a voice's first is) and a
  // frame of the main thread: their streams are made.
  void heard(std::vector<std::string> const& names);
  // The voice chat's log lines so far, without their prefix.
  std::vector<std::string> voiceLog() const;

  TempDir dir;
  audio::FakeBackend* fake = nullptr;
  std::unique_ptr<AudioEngine> engine;
  VoiceTransport transport;
  FakeClock clock;
  std::unique_ptr<VoiceChat> voice;
};

// A 10 ms frame from the server: [1, N, name, sequence, packet].
std::string serverFrame(std::string const& name, std::uint16_t sequence, std::string const& packet);
// The packets of `samples` (mono, a multiple of 480), one per 10 ms frame,
// from a fresh encoder.
std::vector<std::string> encodeAll(std::vector<float> const& samples);
// A tone of `frames` samples at 48 kHz.
std::vector<float> tone(std::size_t frames, float hz = 440.0f, float level = 0.5f);
// The best normalised correlation of `heard` with `reference` over shifts of
// up to `maxShift` samples.
double correlation(std::vector<float> const& heard, std::vector<float> const& reference, std::size_t maxShift);

}  // namespace orv::test
