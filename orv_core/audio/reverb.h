#pragma once
// The room of the Effects bus: a node between the Effects group and the Main
// engine's endpoint that passes its input through dry and adds a
// reverberation of its mono sum. The room is chosen with orv::Place; a change
// fades the reverberation in or out over 50 ms. Place None lets the tail ring
// away and, 3.6 s after the reverberation has faded out, copies the input
// unchanged and does no other work.
//
// setPlace runs on the main thread; the audio thread picks the place up at
// its next block. Everything else is the audio thread's after construction,
// and processing allocates nothing.

#include <memory>

#include "audio/node.h"
#include "audio/place.h"

namespace orv {

namespace audio {
class ReverbNode;
}

class Reverb {
 public:
  // engine null: the reverb is not ok.
  explicit Reverb(audio::Engine* engine);
  ~Reverb();
  Reverb(Reverb const&) = delete;
  Reverb& operator=(Reverb const&) = delete;

  bool ok() const { return node_ != nullptr; }
  audio::Node* node();
  void setPlace(Place place);

 private:
  audio::NodePtr<audio::ReverbNode> node_;
};

}  // namespace orv
