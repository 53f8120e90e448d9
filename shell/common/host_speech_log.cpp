/*
 * Logs host speech through orv_log, a secret of five bytes as "[private, 5 bytes]"; empty text
 * logs nothing.
 */
#include "host_speech_log.h"

namespace orv::host {

void logHostSpeech(orv_handle* core, std::string const& text, bool secret) {
  if (text.empty()) return;
  std::string const shown = secret ? "[private, " + std::to_string(text.size()) + " bytes]" : text;
  orv_log(core, ("speech: say (the host's) " + shown).c_str());
}

}  // namespace orv::host
