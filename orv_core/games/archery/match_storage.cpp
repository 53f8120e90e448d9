/*
 * Moves an interrupted match from the autosave into the saved list and finds entries there by id.
 */
#include "games/archery/match_storage.h"

#include <chrono>

#include "base/json.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/saved_games.h"

namespace orv {

long long archeryNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

long long archeryAdopt(Context& ctx, std::string const& id) {
  // The match pointer below leads into this local object, so it must outlive the copy into the
  // entry.
  nlohmann::json const progress = ctx.storage->progress(id);
  auto const* match = jsonMember(progress, "match");
  if (!match || !match->is_object()) return 0;
  long long slot = jsonInteger<long long>(progress, "slot", 0);
  nlohmann::json* entry = localSaveSlot(ctx, id, slot);
  // Returning before clearProgress keeps the autosave when no entry can be had.
  if (!entry) return 0;
  (*entry)["when"] = archeryNow();
  (*entry)["match"] = *match;
  ctx.storage->clearProgress(id);  // writes the storage file
  return slot;
}

nlohmann::json* findSavedMatch(Context& ctx, std::string const& id, long long slot) {
  // An entry without an id counts as 0.
  for (auto& entry : localSavedList(ctx, id))
    if (jsonInteger<long long>(entry, "id", 0) == slot) return &entry;
  return nullptr;
}

}  // namespace orv
