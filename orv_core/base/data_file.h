#pragma once
// The core's own JSON files in the data folder ("settings.json",
// "games.json", "streams.json"). Reading never fails. A file that has content
// but is not JSON counts as missing, yet is not thrown away: before the first
// save would replace it, it is renamed to "<name>.bad" (and logged), so one
// damaged byte never silently destroys a player's data.

#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

namespace orv {

// The parsed file, once any save of it still waiting has been written; a
// discarded value when it is missing, empty, unreadable or not JSON.
nlohmann::json loadDataFile(std::filesystem::path const& path);

// writeJson, after setting an unparsable file found by loadDataFile aside.
// When that cannot be done nothing is written and the result is false.
bool saveDataFile(std::filesystem::path const& path, nlohmann::json const& value);

// The files set aside as "<name>.bad" since the last call, each once, in
// the order it happened: for the player to be told where the copy is.
std::vector<std::filesystem::path> takeSetAsideFiles();

}  // namespace orv
