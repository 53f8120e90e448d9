#include "games/poker/local_game.h"

#include <algorithm>
#include <memory>

#include "base/json.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/game_screen.h"
#include "frame/local_table.h"
#include "frame/saved_games.h"
#include "games/poker/options_menu.h"
#include "games/poker/table.h"

namespace orv {

namespace {

constexpr char const* kId = "poker";

// record -> "table" -> "game", null when a level is missing.
nlohmann::json const* savedGame(nlohmann::json const& record) {
  auto const* table = jsonMember(record, "table");
  return table ? jsonMember(*table, "game") : nullptr;
}

void openTable(Context& ctx, MenuScreen* from, long long id) {
  nlohmann::json& stored = ctx.storage->game(kId);
  stored.erase("open");
  if (id != 0) {
    for (auto const& record : localSavedList(ctx, kId)) {
      if (jsonInteger<long long>(record, "id", 0) != id) continue;
      auto const* table = jsonMember(record, "table");
      stored["open"] = {{"slot", id}, {"table", table ? *table : nlohmann::json::object()}};
      break;
    }
  }
  auto const& list = games();
  auto const entry = std::find_if(list.begin(), list.end(), [](GameInfo const& g) { return g.id == kId; });
  if (entry != list.end()) ctx.push(makeGameScreen(*entry, IGame::Mode::New, from));
}

}  // namespace

LocalGame pokerLocalGame() {
  LocalGame game;
  game.id = kId;
  game.seats = poker::kMaxSeats;
  game.minBots = 1;
  game.botsAllowed = true;
  game.options = [](Context& ctx) {
    auto const* stored = jsonMember(ctx.storage->game(kId), "options");
    return makePokerOptions(ctx, stored ? *stored : nlohmann::json::object(),
                            [](Context& ctx, nlohmann::json const& edited) {
                              ctx.storage->game(kId)["options"] = edited;
                              ctx.storage->save();
                            });
  };
  game.open = openTable;
  game.progress = [](nlohmann::json const& record) -> long long {
    auto const* saved = savedGame(record);
    return std::max(1LL, saved ? jsonInteger<long long>(*saved, "hand", 1) : 1LL);
  };
  game.players = [](Context& ctx, nlohmann::json const& record) {
    std::vector<std::string> names{localPlayerName(ctx)};
    auto const* saved = savedGame(record);
    auto const* seats = saved ? jsonMember(*saved, "seats") : nullptr;
    if (seats && seats->is_array()) {
      for (std::size_t i = 1; i < seats->size(); ++i) {
        // Bots out of the tournament are not listed.
        if (!jsonFlag((*seats)[i], "out", false)) names.push_back(jsonText((*seats)[i], "name"));
      }
    }
    return names;
  };
  return game;
}

GameInfo pokerGameInfo() {
  GameInfo info;
  info.id = kId;
  info.make = [] { return std::make_unique<PokerTable>(false); };
  info.online = true;
  info.category = "casino";
  info.table = [](Context& ctx, Screen* parent, bool) { return makeLocalTable(ctx, pokerLocalGame(), parent); };
  info.saved = [](Context& ctx, Screen* parent) { return makeLocalSaved(ctx, pokerLocalGame(), parent); };
  return info;
}

}  // namespace orv
