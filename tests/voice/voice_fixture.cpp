/*
 * Builds a voice chat whose microphone, speakers, network and clock are all driven by the test.
 * Samples passed to `speak` enter the fake backend, and what voice chat sends is collected by the
 * transport under a mutex, since it arrives on another thread. In the other direction, the helpers
 * encode tones into server frames, `mix` pulls the resulting sound, and `correlation` compares it
 * with the original.
 */
#include "voice_fixture.h"

#include <cmath>
#include <numbers>

#include "base/log.h"
#include "base/paths.h"
#include "voice/opus_codec.h"

namespace orv::test {

using namespace std::chrono_literals;

void VoiceTransport::sendBinary(std::string const& bytes) {
  {
    std::lock_guard lock(mutex_);
    frames_.push_back(bytes);
  }
  sent_.notify_all();
}

std::vector<std::string> VoiceTransport::waitForFrames(std::size_t count) {
  std::unique_lock lock(mutex_);
  // A timeout is not reported: the caller gets the frames that did come, so it must check the size
  // itself.
  sent_.wait_for(lock, 5s, [&] { return frames_.size() >= count; });
  return frames_;
}

std::vector<std::string> VoiceTransport::frames() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

VoiceRig::VoiceRig(RigOptions options) {
  paths::configure(dir.path(), dir / "data", "en");
  log::open();
  auto backend = std::make_unique<audio::FakeBackend>();
  // Taken before the move below; the engine then owns the backend, so this pointer dangles once
  // the engine is gone.
  fake = backend.get();
  if (options.captureChannels) fake->defaultCaptureFormat = audio::DeviceFormat{48000, options.captureChannels};
  if (options.outputRate) fake->defaultPlayback.format = audio::DeviceFormat{options.outputRate, 2};
  engine = std::make_unique<AudioEngine>(std::move(backend));
  if (options.start) engine->start(std::vector<std::string>(5, ""));
  voice = std::make_unique<VoiceChat>(*engine, transport, clock);
}

VoiceRig::~VoiceRig() {
  // Voice chat holds a reference to the engine, so it goes first, while transport and clock still
  // exist too.
  voice.reset();
  engine.reset();
}

void VoiceRig::speak(std::vector<float> const& samples, unsigned block, unsigned channels) {
  std::size_t const frames = samples.size() / channels;
  for (std::size_t at = 0; at < frames; at += block) {
    // The last block may be short: 500 frames in blocks of 480 are fed as 480 and 20.
    auto n = static_cast<unsigned>(std::min<std::size_t>(block, frames - at));
    fake->feed("", samples.data() + at * channels, n);
  }
}

std::vector<float> VoiceRig::mix(unsigned frames) {
  voice->update();
  engine->update();
  return fake->pull("", frames);
}

std::vector<std::string> VoiceRig::voiceLog() const { return logLines(dir / "data/debug.txt", "voice: "); }

void VoiceRig::heard(std::vector<std::string> const& names) {
  static std::string const packet = encodeAll(tone(480))[0];
  for (std::string const& name : names) voice->receive(serverFrame(name, 0, packet));
  // One update per `kStreamsPerFrame` names, rounded up.
  for (std::size_t made = 0; made < names.size(); made += VoiceChat::kStreamsPerFrame) voice->update();
}

std::string serverFrame(std::string const& name, std::uint16_t sequence, std::string const& packet) {
  std::string out(1, '\x01');
  // The length is a single byte, so a name may have at most 255 bytes.
  out += static_cast<char>(name.size());
  out += name;
  out += static_cast<char>(sequence >> 8);
  out += static_cast<char>(sequence & 0xFF);
  out += packet;
  return out;
}

std::vector<std::string> encodeAll(std::vector<float> const& samples) {
  auto encoder = voice::makeEncoder();
  std::vector<std::string> packets;
  unsigned char packet[voice::kMaxPacket];
  for (std::size_t at = 0; at + voice::kFrameSamples <= samples.size(); at += voice::kFrameSamples) {
    int const n = voice::encode(*encoder, samples.data() + at, packet);
    // A failed encode leaves an empty packet, so packet i still belongs to frame i.
    packets.emplace_back(reinterpret_cast<char const*>(packet), static_cast<std::size_t>(std::max(n, 0)));
  }
  return packets;
}

std::vector<float> tone(std::size_t frames, float hz, float level) {
  std::vector<float> out(frames);
  for (std::size_t i = 0; i < frames; ++i)
    out[i] = level * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / 48000.0));
  return out;
}

double correlation(std::vector<float> const& heard, std::vector<float> const& reference, std::size_t maxShift) {
  double best = 0.0;
  for (std::size_t shift = 0; shift <= maxShift && shift < heard.size(); ++shift) {
    double sum = 0.0, a = 0.0, b = 0.0;
    std::size_t const n = std::min(heard.size() - shift, reference.size());
    for (std::size_t i = 0; i < n; ++i) {
      sum += static_cast<double>(heard[i + shift]) * reference[i];
      a += static_cast<double>(heard[i + shift]) * heard[i + shift];
      b += static_cast<double>(reference[i]) * reference[i];
    }
    // Dividing by both energies cancels loudness: a half-volume copy gives 0.5b / sqrt(0.25b * b)
    // = 1. Silence or an inverted signal leaves 0.
    if (a > 0 && b > 0) best = std::max(best, sum / std::sqrt(a * b));
  }
  return best;
}

}  // namespace orv::test
