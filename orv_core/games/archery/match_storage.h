#pragma once
// Where local archery matches are kept, in the game storage object of their
// level: "progress" holds the autosave {"match", "slot"} of a running or
// interrupted match (its "slot" names the saved-list entry it came from, 0
// for none), "saved" the saved list (at most 50 entries {"id", "when",
// "match"}), "lastSlot" the entry saved or adopted last and "bots" the bots
// chosen for a new table. Main thread only.

#include <string>

#include <nlohmann/json.hpp>

namespace orv {

struct Context;

// Moves the level's autosaved match into its saved list: into the entry its
// "slot" names, or a new one. Answers that entry's id, or 0 when there was
// no autosaved match or the list is full (the autosave then stays).
long long archeryAdopt(Context& ctx, std::string const& id);
// The level's saved entry with that id, or null.
nlohmann::json* findSavedMatch(Context& ctx, std::string const& id, long long slot);
// The seconds since 1970 now, as saved entries record them.
long long archeryNow();

}  // namespace orv
