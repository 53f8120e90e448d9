#pragma once
// Something that speaks on its own account: a screen or a game. Its owner is
// made with it and never given to another, so the speech queue can hold,
// give back or forget exactly its items, and nothing it left behind is ever
// taken for a later one's.

#include "speech/speech.h"

namespace orv {

struct Context;

class Speaker {
 public:
  Speaker() = default;
  explicit Speaker(Speech::Owner owner) : own(owner) {}
  Speech::Owner owner() const { return own; }
  // Queues on this one's account.
  Speech::Voice voice(Context& ctx) const;

 protected:
  // A screen that runs a game speaks as the game: theirs is one voice.
  void speakAs(Speech::Owner owner) { own = owner; }

 private:
  Speech::Owner own = Speech::Owner::make();
};

}  // namespace orv
