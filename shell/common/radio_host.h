#pragma once
// A host's side of internet radio: downloads over libcurl and AAC
// decoding over FAAD2, made once right after the core and kept to the end of
// the process, since the radio player's threads may call them at any time,
// even while the program exits.

#include "api/orv.h"

namespace orv::shell {

// Puts the download and AAC callbacks into the table; until startRadioHost
// ran, downloads go unanswered and no decoder can be made.
void addRadioCallbacks(orv_host& host);

// Makes the downloads and decoders, which report to `core`. Once only.
void startRadioHost(orv_handle* core);

// Stops every download before the program ends, so that no transfer runs on
// while the process goes; later downloads end at once.
void stopRadioHost();

}  // namespace orv::shell
