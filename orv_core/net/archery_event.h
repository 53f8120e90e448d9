#pragma once
// The one translation of an archery message ("archery_start", "_round",
// "_turn", "_drawing", "_shot", "_out", "_saved", "_end", "_place") into a
// game event, shared by the server path and the local referee. Pure.

#include <string>

#include <nlohmann/json.hpp>

#include "net/records.h"

namespace orv::net {

// Reads every member for every type; a member of the wrong JSON type throws
// MessageError, so nothing partial is ever queued.
GameEvent archeryEvent(std::string const& type, nlohmann::json const& message);

}  // namespace orv::net
