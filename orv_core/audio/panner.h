#pragma once
// A positioned voice: a node that places a mono source (or a stereo bus) at
// a pan and a distance. Pan 0 is ahead, -1 full left, 1 full right, beyond
// +-1 up to +-2 behind the listener; distance 0..200, 1 and less means no
// attenuation. Without binaural rendering the panner pans plainly: behind is
// folded to the front and a linear balance keeps the centre at full level.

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
  // engine null: the panner is not ok. steam null: never binaural.
  Panner(audio::Engine* engine, SteamAudio* steam, std::atomic<bool> const* binaural,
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
