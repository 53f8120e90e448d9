#pragma once
// Saved local tables. Each game's object in the game storage keeps them in
// "saved" (at most 50, in the order first saved, each with a unique "id" of 1
// or more, "when" it was last saved and the game's own "table" or "match"),
// together with "lastSlot" (the id the game saved to last), "open" (the saved
// table a starting game continues), "bots" and "options". Here: the list's
// management and the menu that lists a game's saved tables.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "frame/local_game.h"
#include "frame/screen.h"

namespace orv {

struct Context;

// The most saved tables a game keeps.
inline constexpr int kMostSavedTables = 50;

// The game's "saved" array, made an empty array first when it is missing or
// of another kind. Does not save the storage.
nlohmann::json& localSavedList(Context& ctx, std::string const& id);
// The entry a game saves its table into: the entry `slot` when there is one;
// otherwise a new entry {"id"} appended, its id stored in `slot`; null when
// the list is full (slot unchanged). The caller fills it and saves.
nlohmann::json* localSaveSlot(Context& ctx, std::string const& id, long long& slot);
// Removes the entry `slot` (if any) and saves the storage.
void localForget(Context& ctx, std::string const& id, long long slot);
// The game's list holds the most saved tables it may: a new one cannot be
// saved until one is deleted.
bool savedListFull(Context& ctx, std::string const& id);
// The warning of a save refused by a full list: "<id>.local_too_many", which
// also says where the list is reached to delete one; `after` follows it at once,
// and then whatever the warning cut.
void saySavedListFull(Context& ctx, Speech::Voice voice, std::string const& id, std::string const& after = {});
// The entry of the game's saved list whose "id" is `slot`, or null.
nlohmann::json* findSaved(Context& ctx, std::string const& id, long long slot);
// The name the local player sits under at a local table.
std::string localPlayerName(Context& ctx);
// Local calendar days from the day of `then` to the day of `now` (seconds
// since 1970), as a saved table's age.
long long calendarDaysBetween(long long then, long long now);

// The list of the game's saved tables, or null when it has none. A table
// opened from it takes its place and returns to `parent`.
std::unique_ptr<Screen> makeLocalSaved(Context& ctx, LocalGame game, Screen* parent);
// The same list opened from a running table's pause menu to make room in
// it: choosing a table asks to delete it, and back returns to `parent` (the
// table itself), which then saves into the freed place.
std::unique_ptr<Screen> makeLocalSavedToDelete(Context& ctx, LocalGame game, Screen* parent);

}  // namespace orv
