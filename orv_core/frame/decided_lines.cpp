/*
 * Remembers said lines for as long as the speech queue would still say them; both methods prune
 * first, so heard lines do not pile up.
 */
#include "frame/decided_lines.h"

#include <algorithm>

namespace orv {

void DecidedLines::say(Speech::Voice const& voice, std::string const& text) {
  std::erase_if(lines, [&voice](std::string const& line) { return !voice.queue().willSay(line); });
  voice.say(text);
  lines.push_back(text);
}

std::vector<std::string> DecidedLines::unheard(Speech const& speech) {
  std::erase_if(lines, [&speech](std::string const& line) { return !speech.willSay(line); });
  return lines;
}

}  // namespace orv
