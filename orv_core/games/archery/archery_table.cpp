#include "games/archery/archery_table.h"

#include <algorithm>
#include <utility>

#include "base/json.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/local_table.h"
#include "frame/menu_screen.h"
#include "frame/saved_games.h"
#include "games/archery/crowd.h"
#include "games/archery/local_host.h"
#include "games/archery/match_screen.h"
#include "games/archery/match_state.h"
#include "games/archery/match_storage.h"

namespace orv {

namespace {

// The "match" of a saved entry, an empty object when it has none.
nlohmann::json const& storedMatch(nlohmann::json const& entry) {
  static nlohmann::json const none = nlohmann::json::object();
  auto const* match = jsonMember(entry, "match");
  return match ? *match : none;
}

void openMatch(Context& ctx, std::string const& id, MenuScreen* table, long long slot) {
  if (slot == 0) {
    // An interrupted match of the level goes to the saved list first, so
    // the new match's autosave never overwrites it.
    archeryAdopt(ctx, id);
    int const bots = jsonInteger<int>(ctx.storage->game(id), "bots", 0, 0, LocalHost::kMaxBots);
    ctx.push(makeArcheryTable(ctx, table, std::make_unique<LocalHost>(ctx, id, bots, nullptr, 0)));
    return;
  }
  nlohmann::json const* entry = findSavedMatch(ctx, id, slot);
  if (!entry) return;
  nlohmann::json match = storedMatch(*entry);
  nlohmann::json const progress = ctx.storage->progress(id);
  auto const* newer = jsonMember(progress, "match");
  if (newer && newer->is_object()) {
    if (jsonInteger<long long>(progress, "slot", 0) == slot) {
      // An autosave of this very entry is newer than the entry. It stays in
      // place until the match's next autosave replaces it, so that leaving
      // before the first arrow loses nothing.
      match = *newer;
    } else {
      // Another interrupted match: kept in the saved list before this
      // match's autosave takes its place.
      archeryAdopt(ctx, id);
    }
  }
  ctx.push(makeArcheryTable(ctx, table, std::make_unique<LocalHost>(ctx, id, 0, &match, slot)));
}

}  // namespace

LocalGame archeryLocalGame(std::string const& id) {
  LocalGame game;
  game.id = id;
  game.seats = 8;
  game.minBots = 0;
  game.botsAllowed = true;
  game.open = [id](Context& ctx, MenuScreen* table, long long slot) { openMatch(ctx, id, table, slot); };
  game.ready = [](Context& ctx) { return archerySoundsReady(ctx); };
  game.waitsForSounds = true;
  game.progress = [](nlohmann::json const& entry) -> long long {
    return archery::loadMatch(storedMatch(entry)).round + 1;
  };
  game.players = [](Context& ctx, nlohmann::json const& entry) {
    std::vector<std::string> names;
    for (auto const& a : loadLocalMatch(ctx, storedMatch(entry)).players) names.push_back(a.name);
    return names;
  };
  return game;
}

std::unique_ptr<Screen> makeArcheryLocalResume(Context& ctx, std::string const& id, Screen* parent) {
  nlohmann::json const progress = ctx.storage->progress(id);
  auto const* match = jsonMember(progress, "match");
  if (match && match->is_object()) {
    long long const slot = jsonInteger<long long>(progress, "slot", 0);
    return makeArcheryTable(ctx, parent, std::make_unique<LocalHost>(ctx, id, 0, match, slot));
  }
  ctx.storage->clearProgress(id);
  return makeLocalTable(ctx, archeryLocalGame(id), parent);
}

GameInfo archeryGameInfo(std::string const& id, std::string const& levelKey) {
  return {.id = id,
          .online = true,
          .category = "skill",
          .group = "archery",
          .levelKey = levelKey,
          .table = [id](Context& ctx, Screen* parent, bool resume) -> std::unique_ptr<Screen> {
            if (resume) return makeArcheryLocalResume(ctx, id, parent);
            return makeLocalTable(ctx, archeryLocalGame(id), parent);
          },
          .saved = [id](Context& ctx, Screen* parent) { return makeLocalSaved(ctx, archeryLocalGame(id), parent); },
          .adopt = [id](Context& ctx) { archeryAdopt(ctx, id); }};
}

}  // namespace orv
