/*
 * Builds the small scenes and files that audio tests run on. FakeAudio gives its backend to the
 * engine and keeps a pointer to it, through which mixed frames are pulled; Placed chains a
 * constant source through a sound node and a panner to the endpoint of its own engine. Both
 * publish pending changes first, with update or commit, and then read.
 */
#include "audio_fixtures.h"

#include <sndfile.h>

#include <algorithm>
#include <stdexcept>

#include "base/log.h"
#include "base/paths.h"

namespace orv::test {

void writeSound(std::filesystem::path const& path, std::vector<float> const& samples,
                unsigned channels, unsigned rate, int format) {
  SF_INFO info{};
  info.channels = static_cast<int>(channels);
  info.samplerate = static_cast<int>(rate);
  info.format = format ? format : (SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) throw std::runtime_error("cannot write " + path.string());
  // Counts whole frames, so a trailing partial frame is dropped: 5 samples in 2 channels write 2
  // frames. `channels` must not be zero.
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
  sf_close(file);
}

std::vector<float> ramp(std::size_t frames, float scale) {
  std::vector<float> v(frames);
  for (std::size_t i = 0; i < frames; ++i) v[i] = static_cast<float>(i) * scale;
  return v;
}

LogCapture::LogCapture() {
  // The paths come first, so that the log opens inside the temporary data folder, where text()
  // reads it.
  paths::configure(dir_.path(), dir_ / "data", "en");
  log::open();
}

std::string LogCapture::text() const { return readFile(dir_ / "data/debug.txt"); }

FakeAudio::FakeAudio(std::vector<std::string> const& outputs, unsigned devices, bool startNow) {
  auto backend = std::make_unique<audio::FakeBackend>();
  // Taken before the move below leaves `backend` null; the engine owns the object from then on.
  fake = backend.get();
  for (unsigned i = 0; i < devices; ++i) fake->playback.push_back({"Card " + std::to_string(i + 1)});
  engine = std::make_unique<AudioEngine>(std::move(backend));
  if (startNow) start(outputs);
}

void FakeAudio::start(std::vector<std::string> const& outputs) { engine->start(outputs); }

std::vector<float> FakeAudio::mix(unsigned frames, std::string const& device) {
  engine->update();
  return fake->pull(device, frames);
}

std::uint64_t ConstantSource::read(float* out, std::uint64_t frames) {
  // With 100 frames and the cursor at 90, a request for 64 gives 10. The inner min keeps a seek
  // past the end from wrapping the unsigned subtraction: at 150 it leaves 0.
  std::uint64_t n = frames_ ? std::min(frames, frames_ - std::min(cursor_, frames_)) : frames;
  std::fill(out, out + n * channels_, value_);
  cursor_ += n;
  return n;
}

Placed::Placed(int channels, SteamAudio const* steam)
    : source(0.8f, static_cast<unsigned>(channels), 48000),
      panner(&engine, steam, &binaural, channels),
      sound(audio::makeNode<audio::SoundNode>(engine, source, static_cast<unsigned>(channels))) {
  sound->attach(panner.node());
  panner.node()->attach(&engine.endpoint());
  sound->play();
}

std::vector<float> Placed::read(std::size_t frames) {
  std::vector<float> out(frames * 2);
  engine.commit();
  engine.read(out.data(), frames);
  return out;
}

}  // namespace orv::test
