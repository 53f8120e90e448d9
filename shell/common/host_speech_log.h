#pragma once
// What a host says or shows of its own, outside the core's speech (a typed
// form's prompts and lines, the settings list, a sheet as it opens), goes to
// the core's debug log as the core's own speech does, so that the log tells
// everything the player was told, whoever told it.

#include <string>

#include "api/orv.h"

namespace orv::host {

// Writes "speech: say (the host's) <text>"; a secret text is named only by
// its length, as the core names its private texts.
void logHostSpeech(orv_handle* core, std::string const& text, bool secret = false);

}  // namespace orv::host
