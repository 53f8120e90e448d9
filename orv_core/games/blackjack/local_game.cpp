#include "games/blackjack/local_game.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/game_registry.h"
#include "frame/game_screen.h"
#include "frame/local_table.h"
#include "frame/saved_games.h"
#include "games/blackjack/options.h"
#include "games/blackjack/table.h"

namespace orv {

namespace {

constexpr char const* kId = "blackjack";

nlohmann::json const& tableOf(nlohmann::json const& entry) {
  static nlohmann::json const empty = nlohmann::json::object();
  auto const* table = jsonMember(entry, "table");
  return table ? *table : empty;
}

std::unique_ptr<Screen> options(Context& ctx) {
  nlohmann::json const* stored = jsonMember(ctx.storage->game(kId), "options");
  nlohmann::json const current = stored ? *stored : nlohmann::json::object();
  return makeBlackjackOptions(ctx, current, 0, [](Context& ctx, nlohmann::json const& edited) {
    ctx.storage->game(kId)["options"] = edited;
    ctx.storage->save();
  });
}

void open(Context& ctx, MenuScreen* parent, long long slot) {
  nlohmann::json& stored = ctx.storage->game(kId);
  stored.erase("open");
  if (slot != 0) {
    for (auto const& entry : localSavedList(ctx, kId)) {
      if (jsonInteger<long long>(entry, "id", 0) == slot)
        stored["open"] = {{"slot", slot}, {"table", tableOf(entry)}};
    }
  }
  auto const& all = games();
  auto const it = std::find_if(all.begin(), all.end(), [](GameInfo const& g) { return g.id == kId; });
  if (it != all.end()) ctx.push(makeGameScreen(*it, IGame::Mode::New, parent));
}

long long progress(nlohmann::json const& entry) {
  return jsonInteger<long long>(tableOf(entry), "hands", 0, 0, std::numeric_limits<long long>::max() - 1) + 1;
}

std::vector<std::string> players(Context& ctx, nlohmann::json const& entry) {
  std::vector<std::string> names{localPlayerName(ctx)};
  if (auto const* bots = jsonMember(tableOf(entry), "bots"); bots && bots->is_array())
    for (auto const& bot : *bots) names.push_back(jsonText(bot, "name", ""));
  return names;
}

}  // namespace

LocalGame blackjackLocalGame() {
  LocalGame game;
  game.id = kId;
  game.seats = 7;
  game.minBots = 0;
  game.botsAllowed = true;
  game.options = options;
  game.open = open;
  game.progress = progress;
  game.players = players;
  return game;
}

}  // namespace orv

namespace orv {

GameInfo blackjackGameInfo() {
  GameInfo info;
  info.id = "blackjack";
  info.make = [] { return std::make_unique<BlackjackGame>(); };
  info.online = true;
  info.category = "casino";
  info.table = [](Context& ctx, Screen* parent, bool) { return makeLocalTable(ctx, blackjackLocalGame(), parent); };
  info.saved = [](Context& ctx, Screen* parent) { return makeLocalSaved(ctx, blackjackLocalGame(), parent); };
  return info;
}

}  // namespace orv
