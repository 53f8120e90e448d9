#include "games/president/local_game.h"

#include <algorithm>
#include <memory>

#include "base/json.h"
#include "frame/local_table.h"
#include "frame/saved_games.h"
#include "games/president/options_menu.h"
#include "games/president/table.h"

namespace orv {

namespace {

constexpr char const* kId = "president";

// record -> "table" -> "game", null when a level is missing.
nlohmann::json const* savedGame(nlohmann::json const& record) {
  auto const* table = jsonMember(record, "table");
  return table ? jsonMember(*table, "game") : nullptr;
}

}  // namespace

LocalGame presidentLocalGame() {
  LocalGame game;
  game.id = kId;
  game.seats = 7;
  game.minBots = 3;
  game.botsAllowed = true;
  game.options = [](Context& ctx) { return makePresidentOptions(ctx, localOptions(ctx, kId), keepLocalOptions(kId)); };
  game.open = openLocalGame(kId);
  game.ready = folderSoundsReady("Poker");
  game.progress = [](nlohmann::json const& record) -> long long {
    auto const* saved = savedGame(record);
    return std::max(1LL, saved ? jsonInteger<long long>(*saved, "round", 1) : 1LL);
  };
  game.players = [](Context& ctx, nlohmann::json const& record) {
    std::vector<std::string> names{localPlayerName(ctx)};
    auto const* saved = savedGame(record);
    auto const* seats = saved ? jsonMember(*saved, "seats") : nullptr;
    if (seats && seats->is_array()) {
      for (std::size_t i = 1; i < seats->size(); ++i) names.push_back(jsonText((*seats)[i], "name"));
    }
    return names;
  };
  return game;
}

GameInfo presidentGameInfo() {
  return localTableGame(kId, "cards", [] { return std::make_unique<PresidentTable>(false); }, presidentLocalGame);
}

}  // namespace orv
