#pragma once
// A playable voice on one bus, made only by the factories of AudioEngine and
// owned by whoever asked for it. All operations run on the main thread.
// Values that are not finite become the neutral value (pan 0, distance 1,
// volume 0, pitch 1, seconds 0); delays, fades and seeks are limited to
// 10^9 seconds.

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/data_source.h"
#include "audio/node.h"
#include "audio/panner.h"
#include "audio/sound_node.h"

namespace orv {

class AudioEngine;

class Sound {
 public:
  ~Sound();
  Sound(Sound const&) = delete;
  Sound& operator=(Sound const&) = delete;

  // Starts or resumes; a sound at its end starts again from frame 0.
  void play();
  // Starts `seconds` from now, exact to the engine's sample; <= 0 is play().
  void playIn(double seconds);
  // Stops and rewinds to frame 0.
  void stop();
  bool isPlaying() const;
  bool atEnd() const;
  void setLooping(bool looping);
  // Plain sounds fold positions behind the listener back to the front.
  void setPan(float pan);
  // Placed sounds only.
  void setDistance(float distance);
  void setVolume(float volume);
  // Sounds from memory: loop [L/3, 2L/3) of their L frames; then loop.
  void loopMiddleThird();
  void setPitch(float pitch);
  void seek(double seconds);
  double length() const;
  // Fades a gain of its own (multiplied with the volume) from its current
  // level to `volume` over `seconds`.
  void fadeTo(float volume, double seconds);

  // Whether a scheduled start still lies ahead of the engine's time.
  bool waitingToStart() const;

 private:
  friend class AudioEngine;
  Sound() = default;

  audio::NodePtr<audio::SoundNode> sound;
  std::unique_ptr<audio::DataSource> source;  // null for a caller's source
  std::shared_ptr<std::vector<short> const> pcm16;
  std::shared_ptr<std::vector<float> const> pcm;
  std::unique_ptr<Panner> panner;
  float volume = 1.0f;
  std::uint64_t startFrame = 0;
};

}  // namespace orv
