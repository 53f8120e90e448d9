#pragma once
// The cover over a game, see Speech::cover (included by speech.h).

#include <memory>
#include <utility>

#include "speech/speech.h"

namespace orv {

// The one cover rule. Whatever comes over a game (a screen pushed over it,
// a side view, help, the key list, a typed line, a question, a sheet, a
// warning) opens a cover over the game's owner for as long as it is up:
// - everything that owner queues meanwhile, by whichever path (say,
//   sayNow, pauses, sounds, callbacks), is kept, in order, behind what it
//   had queued when the first cover came (the item being said then begins
//   again from its start); none of it is said, no callback of it runs;
// - what the cover says, and every answer given under it, is queued on
//   the cover's or the host's account, never on the game's;
// - nothing but the game's own calls (its stop, forget when it is gone)
//   drops what is kept;
// - when the last cover over the owner closes, what was kept is queued
//   once, in order, after whatever is queued then.
// A cover closes when this object goes (moved, reset or destroyed), so a
// cover that was opened is always closed; it may outlive the queue.
class Speech::Cover {
 public:
  Cover() = default;
  Cover(Cover&& other) noexcept;
  Cover& operator=(Cover&& other) noexcept;
  Cover(Cover const&) = delete;
  Cover& operator=(Cover const&) = delete;
  ~Cover() { close(); }
  // Closes it now (the end of its lifetime, brought forward).
  void close();
  explicit operator bool() const { return open; }

 private:
  friend class Speech;
  Cover(std::weak_ptr<Speech*> speech, Owner owner) : speech(std::move(speech)), owner(owner), open(true) {}
  std::weak_ptr<Speech*> speech;
  Owner owner = Owner::host();
  bool open = false;
};

}  // namespace orv
