// Voice chat's costs against its targets. "core" is the time taken as a
// share of the 10 ms of audio it handles (the share of one core).
// - BM_VoiceCodecBlock: one 10 ms block encoded and decoded again (the
//   monitor), Opus alone; BM_VoiceCaptureBlock: the capture thread's whole
//   work for one block (channel, gain, encoding, the monitor's decoding and
//   push, queuing the frame). Target: at most 0.05.
// - BM_VoiceMix: one 10 ms period of the mix with 0 or 8 voices playing,
//   panned plainly or rendered binaurally by the stand-in renderer, with the
//   engine at the voice rate or at 44.1 kHz (the voices then pass the
//   resampler). What 8 voices add is the difference to 0 voices at the same
//   settings. Target: at most 0.02.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "audio_scene.h"
#include "net/transport.h"
#include "support/silent_transport.h"
#include "voice/opus_codec.h"
#include "voice/voice_chat.h"

namespace {

constexpr int kBlock = 480;

std::vector<float> speech(std::size_t frames) {
  std::vector<float> out(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    double const t = static_cast<double>(i) / 48000.0;
    out[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 220 * t) * (0.6 + 0.4 * std::sin(2 * std::numbers::pi * 3 * t)) +
                                0.1 * std::sin(2 * std::numbers::pi * 1250 * t));
  }
  return out;
}

void coreShare(benchmark::State& state) {
  state.counters["core"] =
      benchmark::Counter(0.010 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VoiceCodecBlock(benchmark::State& state) {
  auto encoder = orv::voice::makeEncoder();
  auto decoder = orv::voice::makeDecoder();
  auto const voice = speech(48000);
  unsigned char packet[orv::voice::kMaxPacket];
  std::vector<float> decoded(orv::voice::kMaxDecoded);
  std::size_t at = 0;
  for (auto _ : state) {
    int const n = orv::voice::encode(*encoder, voice.data() + at, packet);
    benchmark::DoNotOptimize(orv::voice::decode(*decoder, packet, n, decoded.data()));
    at = (at + kBlock) % voice.size();
  }
  coreShare(state);
}
BENCHMARK(BM_VoiceCodecBlock)->Unit(benchmark::kMicrosecond);

void BM_VoiceCaptureBlock(benchmark::State& state) {
  orv::bench::offerRenderer();
  auto backend = std::make_unique<orv::audio::FakeBackend>();
  auto* fake = backend.get();
  orv::AudioEngine engine(std::move(backend));
  engine.start(std::vector<std::string>(5, ""));
  orv::test::SilentTransport transport;
  orv::VoiceChat chat(engine, transport);
  chat.setRoom({{"Ann", 0.0f, 1.0f}});
  chat.micGain.store(0.8f);
  if (!chat.setMicOpen(true) || !chat.setMonitor(true)) {
    state.SkipWithError("no microphone");
    return;
  }
  auto const voice = speech(48000);
  std::vector<float> heard(kBlock);
  std::size_t at = 0;
  for (auto _ : state) {
    fake->feed("", voice.data() + at, kBlock);
    at = (at + kBlock) % voice.size();
    chat.monitorStream()->read(heard.data(), heard.size());  // keeps the monitor from filling up
  }
  coreShare(state);
}
BENCHMARK(BM_VoiceCaptureBlock)->Unit(benchmark::kMicrosecond);

void BM_VoiceMix(benchmark::State& state) {
  bool const binaural = state.range(1) != 0;
  // Before any engine starts: the renderer is looked for once per process.
  if (!orv::bench::offerRenderer() && binaural) {
    state.SkipWithError("no stand-in renderer in this build");
    return;
  }
  auto backend = std::make_unique<orv::audio::FakeBackend>();
  auto* fake = backend.get();
  if (state.range(2) != 48000) fake->defaultPlayback.format = orv::audio::DeviceFormat{static_cast<unsigned>(state.range(2)), 2};
  orv::AudioEngine engine(std::move(backend));
  engine.start(std::vector<std::string>(5, ""));
  engine.binauralFlag().store(binaural);
  if (binaural && !engine.binauralAvailable()) {
    state.SkipWithError("the stand-in renderer did not start");
    return;
  }
  orv::test::SilentTransport transport;
  orv::VoiceChat chat(engine, transport);
  std::vector<orv::VoiceChat::Person> room;
  for (int i = 0; i < state.range(0); ++i)
    room.push_back({"Player " + std::to_string(i), static_cast<float>(i) / 2.0f - 2.0f, 1.5f + static_cast<float>(i)});
  chat.setRoom(room);
  // A frame from each makes their streams (a voice's first frame only
  // announces it).
  for (auto const& person : room) {
    std::string frame = "\x01";
    frame += static_cast<char>(person.name.size());
    frame += person.name;
    frame += std::string("\x00\x00\xf8", 3);
    chat.receive(frame);
  }
  for (std::size_t made = 0; made < room.size(); made += orv::VoiceChat::kStreamsPerFrame) chat.update();
  engine.update();

  auto const voice = speech(48000);
  unsigned const frames = engine.sampleRate() / 100;  // 10 ms
  std::vector<float> out(std::size_t{frames} * 2);
  std::size_t at = 0;
  // What the network thread would have decoded for the period: a block per voice.
  auto feed = [&] {
    for (auto const& [key, stream] : chat.streams()) stream->push(voice.data() + at, kBlock);
    at = (at + kBlock) % voice.size();
  };
  for (int i = 0; i < 4; ++i) feed();
  for (auto _ : state) {
    feed();
    fake->pull("", out.data(), frames);
    benchmark::DoNotOptimize(out.data());
  }
  coreShare(state);
}
BENCHMARK(BM_VoiceMix)
    ->ArgNames({"voices", "binaural", "rate"})
    ->ArgsProduct({{0, 8}, {0, 1}, {48000, 44100}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
