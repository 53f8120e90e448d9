#pragma once
// Playing the radio station the player chose in a host's stream window:
// the core plays it, or the host says why it could not.

#include <string>

#include "api/orv.h"

namespace orv::host {

// The phrase key that explains a refused address: a web address that may
// not be played here ("http://" or "https://" in any case), or one that is
// no web address at all.
char const* streamRefusalKey(std::string const& url);

// Plays the address for the player alone (forWhom 0) or the table (1);
// when the core refuses it, says why. True when the core took it.
bool playStream(orv_handle* core, std::string const& url, int forWhom);

}  // namespace orv::host
