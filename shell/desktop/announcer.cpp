#include "announcer.h"

namespace orv::desktop {

bool Announcer::say(std::string const& text, void* token) {
  if (interruptNext_) {
    interruptNext_ = false;
    if (output_.cancel) output_.cancel();
  }
  return output_.speak && output_.speak(text, token);
}

void Announcer::stop() {
  interruptNext_ = true;
  // Without a screen reader of its own to silence, the desktop cancels now:
  // the silence key must not wait for the next text.
  if (output_.cancel) output_.cancel();
}

}  // namespace orv::desktop
