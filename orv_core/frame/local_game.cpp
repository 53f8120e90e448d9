/*
 * Builds the callbacks of a local game's record and reads what its saved tables hold. The returned
 * closures own copies of their id, key or folder, so they outlive the call that made them. Options
 * travel from the game's storage object into the menu and back through the keep callback, while a
 * saved table is handed over in the same object under "open".
 */
#include "frame/local_game.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_engine.h"
#include "base/json.h"
#include "base/paths.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/game_registry.h"
#include "frame/game_screen.h"
#include "frame/saved_games.h"

namespace orv {

std::function<void(Context&, MenuScreen*, long long)> openLocalGame(std::string id) {
  return [id = std::move(id)](Context& ctx, MenuScreen* table, long long slot) {
    nlohmann::json& stored = ctx.storage->game(id);
    // Cleared first, so slot 0 or an id no longer listed leaves no earlier table behind for the
    // game to resume.
    stored.erase("open");
    if (slot != 0) {
      for (auto const& entry : localSavedList(ctx, id)) {
        if (jsonInteger<long long>(entry, "id", 0) != slot) continue;
        auto const* saved = jsonMember(entry, "table");
        stored["open"] = {{"slot", slot}, {"table", saved ? *saved : nlohmann::json::object()}};
        break;
      }
    }
    auto const& all = games();
    auto const game = std::find_if(all.begin(), all.end(), [&id](GameInfo const& g) { return g.id == id; });
    // An id the registry does not hold pushes no screen.
    if (game != all.end()) ctx.push(makeGameScreen(*game, IGame::Mode::New, table));
  };
}

std::function<bool(Context&)> folderSoundsReady(std::string folder) {
  return [folder = std::move(folder)](Context& ctx) {
    // Without an audio engine there is nothing to wait for, so the answer is ready.
    if (!ctx.audio) return true;
    std::filesystem::path const path = paths::soundsDir() / folder;
    ctx.audio->prepareFolder({.folder = path, .mono = true});
    return ctx.audio->prepared(path);
  };
}

LocalGame localGameRecord(std::string const& id, std::int32_t seats, std::int32_t minBots, LocalOptionsMenu menu) {
  LocalGame game;
  game.id = id;
  game.seats = seats;
  game.minBots = minBots;
  game.botsAllowed = seats > 1;
  // The options are read each time the menu opens, so it starts from the last ones kept.
  game.options = [id, menu = std::move(menu)](Context& ctx) { return menu(ctx, localOptions(ctx, id), keepLocalOptions(id)); };
  game.open = openLocalGame(id);
  return game;
}

namespace {

// entry -> "table" -> "game", null when a level is missing.
nlohmann::json const* savedGame(nlohmann::json const& entry) {
  auto const* table = jsonMember(entry, "table");
  return table ? jsonMember(*table, "game") : nullptr;
}

}  // namespace

std::function<long long(nlohmann::json const&)> savedGameCount(std::string key) {
  return [key = std::move(key)](nlohmann::json const& entry) -> long long {
    auto const* saved = savedGame(entry);
    // The floor also covers a stored value: 0 or a negative number gives 1, while 7 stays 7.
    return std::max(1LL, saved ? jsonInteger<long long>(*saved, key, 1) : 1LL);
  };
}

std::vector<std::string> savedSeatNames(Context& ctx, nlohmann::json const& entry, bool leaveOut) {
  std::vector<std::string> names{localPlayerName(ctx)};
  auto const* saved = savedGame(entry);
  auto const* seats = saved ? jsonMember(*saved, "seats") : nullptr;
  if (!seats || !seats->is_array()) return names;
  // Starts at 1 because seat 0 is the player, already named above. With seats player, A (out) and
  // B, leaveOut gives the player and B.
  for (std::size_t i = 1; i < seats->size(); ++i)
    if (!leaveOut || !jsonFlag((*seats)[i], "out", false)) names.push_back(jsonText((*seats)[i], "name"));
  return names;
}

nlohmann::json localOptions(Context& ctx, std::string const& id) {
  auto const* stored = jsonMember(ctx.storage->game(id), "options");
  // A stored value that is not an object also reads as empty. The caller gets its own copy, so
  // editing it leaves the storage alone until it is kept.
  return stored && stored->is_object() ? *stored : nlohmann::json::object();
}

std::function<void(Context&, nlohmann::json const&)> keepLocalOptions(std::string id) {
  return [id = std::move(id)](Context& ctx, nlohmann::json const& edited) {
    // Replaces the whole object without merging, so a key missing from the edited options is gone.
    ctx.storage->game(id)["options"] = edited;
    ctx.storage->save();
  };
}

}  // namespace orv
