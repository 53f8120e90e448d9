#pragma once
// The keys of the desktop's key table as a terminal sends them, turned into
// the core's action numbers. Alt stands for the Command key, and so does
// Ctrl where the terminal delivers Ctrl and the key (Ctrl+J, Ctrl+S, Ctrl+E,
// Ctrl+P; not Ctrl+I, which is Tab); otherwise Ctrl is Option (Ctrl+Space,
// Alt+Ctrl+H). A terminal reports no key releases unless it speaks the kitty
// keyboard protocol with event types, so there every other key is sent to the
// core as a press followed at once by its release; a held key's repeats (told
// by their timing, see KeyRepeats) follow as repeats, and the end of the hold
// as a release with the repeat flag.

#include <vector>

#include "key_reader.h"

namespace orv::shell {

// The action number of a key with its modifiers; 0 when it has none.
int actionFor(KeyEvent const& key);

// Ctrl+C and Ctrl+D end the program.
bool endsProgram(KeyEvent const& key);
// Ctrl+Z, any of its events: its press stops the program, as it would a
// program in line mode.
bool stopsProgram(KeyEvent const& key);

struct ActionEvent {
  int action = 0;
  bool down = false;
  bool repeat = false;

  bool operator==(ActionEvent const&) const = default;
};

class KeyActions {
 public:
  // The core's events for one key event.
  std::vector<ActionEvent> onKey(KeyEvent const& key);
  // The kitty flags the terminal reported: with event types (2) on, its
  // release events are passed on instead of made up.
  void setKeyboardFlags(unsigned flags);
  bool releasesReported() const { return releasesReported_; }
  // A release for every action pressed and not yet released (the terminal
  // lost the focus, so those releases would never come).
  std::vector<ActionEvent> releaseHeld();

 private:
  void send(std::vector<ActionEvent>& out, int action, bool down, bool repeat);

  bool releasesReported_ = false;
  std::vector<int> held_;
};

}  // namespace orv::shell
