#pragma once
// A positioned voice: a node that places a mono source (or a stereo bus) at
// a pan and a distance. Pan 0 is ahead, -1 full left, 1 full right, beyond
// +-1 up to +-2 behind the listener; distance 0..200, 1 and less means no
// attenuation.
//
// With a binaural renderer and the player's 3-D switch on, the panner renders
// its input with head-related transfer functions in blocks of 64 frames,
// 64 frames behind its input: a mono source at its pan, a stereo bus as two
// loudspeakers 30 degrees left and right. Otherwise it pans plainly: behind
// is folded to the front and a linear balance keeps the centre at full level
// (a stereo panner is then transparent). The switch is read once per block
// on the audio thread, so it takes effect at once.

#include <atomic>
#include <memory>

#include "audio/node.h"

namespace orv {

class SteamAudio;
namespace audio {
class PanNode;
}

class Panner {
 public:
  // engine null: the panner is not ok. steam null: never binaural. The
  // renderer and the switch must outlive the panner.
  Panner(audio::Engine* engine, SteamAudio const* steam, std::atomic<bool> const* binaural,
         int channels);
  ~Panner();
  Panner(Panner const&) = delete;
  Panner& operator=(Panner const&) = delete;

  bool ok() const { return node_ != nullptr; }
  audio::Node* node();

  // Main thread; the audio thread picks the values up at its next block.
  void setPan(float pan);            // clamped to -2..2; not finite: 0
  void setDistance(float distance);  // clamped to 0..200; not finite: 1
  float pan() const;
  float distance() const;

 private:
  audio::NodePtr<audio::PanNode> node_;
};

}  // namespace orv
