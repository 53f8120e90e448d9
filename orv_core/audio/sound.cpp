#include "audio/sound.h"

#include <algorithm>
#include <cmath>

#include "audio/buffer_source.h"
#include "audio/engine.h"

namespace orv {

namespace {

// The longest delay, fade or seek in seconds: far beyond any game, and small
// enough that its frame count fits the engine's counters at any rate.
constexpr double kLongest = 1e9;

float finiteOr(float value, float neutral) { return std::isfinite(value) ? value : neutral; }
double finiteOr(double value, double neutral) { return std::isfinite(value) ? value : neutral; }

// Seconds as a time to wait: not finite is 0, and the rest within 0..kLongest.
double span(double seconds) { return std::clamp(finiteOr(seconds, 0.0), 0.0, kLongest); }

}  // namespace

// The voice goes first (it reads the source and feeds the panner), the
// samples last. The engine keeps the voice, the panner's node and the source
// until no mix can reach them; a caller's source is the caller's to free once
// this returns, so then the mix is waited for.
Sound::~Sound() {
  audio::Engine& engine = sound->engine();
  sound.reset();
  if (source) {
    engine.retire(std::move(source));
  } else {
    engine.settle();
  }
  panner.reset();
  pcm16.reset();
  pcm.reset();
}

void Sound::play() { sound->play(); }

void Sound::playIn(double seconds) {
  seconds = span(seconds);
  if (seconds > 0) {
    audio::Engine& e = sound->engine();
    startFrame = e.time() + static_cast<std::uint64_t>(seconds * e.rate());
    sound->setStartFrame(startFrame);
  }
  play();
}

void Sound::stop() { sound->stop(); }
bool Sound::isPlaying() const { return sound->isPlaying(); }
bool Sound::atEnd() const { return sound->atEnd(); }
void Sound::setLooping(bool looping) { sound->source().setLooping(looping); }

void Sound::setPan(float pan) {
  pan = finiteOr(pan, 0.0f);
  if (panner) {
    panner->setPan(pan);
    return;
  }
  // A plain sound cannot sound behind the listener: fold to the front.
  if (std::fabs(pan) >= 2.0f) {
    pan = 0.0f;
  } else if (pan > 1.0f) {
    pan = 2.0f - pan;
  } else if (pan < -1.0f) {
    pan = -2.0f - pan;
  }
  sound->setPan(pan);
}

void Sound::setDistance(float distance) {
  if (panner) panner->setDistance(distance);
}

void Sound::setVolume(float volume) {
  this->volume = volume > 0.0f && std::isfinite(volume) ? volume : 0.0f;
  sound->setVolume(this->volume);
}

void Sound::loopMiddleThird() {
  // Only sounds over samples in memory (placed, reshaped, 16-bit PCM).
  if (!pcm && !pcm16) return;
  auto* buffer = static_cast<audio::BufferSource*>(source.get());
  std::uint64_t length = buffer->length();
  if (length >= 3) buffer->setLoopRange(length / 3, (length / 3) * 2);
  buffer->setLooping(true);
}

void Sound::setPitch(float pitch) { sound->setPitch(std::max(finiteOr(pitch, 1.0f), 0.01f)); }

void Sound::seek(double seconds) {
  seconds = span(seconds);
  sound->seek(static_cast<std::uint64_t>(seconds * sound->source().sampleRate()));
}

double Sound::length() const {
  audio::DataSource const& s = sound->source();
  return s.sampleRate() ? static_cast<double>(s.length()) / s.sampleRate() : 0.0;
}

void Sound::fadeTo(float volume, double seconds) {
  volume = std::max(finiteOr(volume, 0.0f), 0.0f);
  seconds = span(seconds);
  auto ms = static_cast<std::uint64_t>(seconds * 1000.0);
  sound->fadeTo(volume, ms * sound->engine().rate() / 1000);
}

bool Sound::waitingToStart() const { return sound->startFrame() > sound->engine().time(); }

}  // namespace orv
