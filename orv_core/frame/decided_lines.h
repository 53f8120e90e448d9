#pragma once
// The lines a game said that tell what was already decided (a hand's
// outcome, a trick taken, the word's verdict): kept until heard to their
// end, so that the way out, which stops the game's speech, can say once
// those it cut. Main thread only.

#include <string>
#include <vector>

#include "speech/speech.h"

namespace orv {

class DecidedLines {
 public:
  // Says text and keeps it.
  void say(Speech::Voice const& voice, std::string const& text);
  // Those not yet heard to their end, in the order said; the rest are
  // forgotten.
  std::vector<std::string> unheard(Speech const& speech);

 private:
  std::vector<std::string> lines;
};

}  // namespace orv
