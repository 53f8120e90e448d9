#include "games/hangman/local_game.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/game_screen.h"
#include "frame/local_table.h"
#include "frame/saved_games.h"
#include "games/hangman/options_menu.h"
#include "games/hangman/table.h"

namespace orv {

namespace {

constexpr char const* kId = "hangman";

std::unique_ptr<Screen> options(Context& ctx) {
  nlohmann::json const* stored = jsonMember(ctx.storage->game(kId), "options");
  nlohmann::json const current = stored && stored->is_object() ? *stored : nlohmann::json::object();
  return makeHangmanOptions(ctx, current, false, [](Context& ctx, nlohmann::json const& settings) {
    ctx.storage->game(kId)["options"] = settings;
    ctx.storage->save();
  });
}

void open(Context& ctx, MenuScreen* parent, long long id) {
  nlohmann::json& stored = ctx.storage->game(kId);
  stored.erase("open");
  if (id != 0) {
    for (auto const& record : localSavedList(ctx, kId)) {
      if (jsonInteger<long long>(record, "id", 0) != id) continue;
      nlohmann::json const* table = jsonMember(record, "table");
      stored["open"] = {{"slot", id}, {"table", table ? *table : nlohmann::json::object()}};
      break;
    }
  }
  auto const& all = games();
  auto const entry = std::find_if(all.begin(), all.end(), [](GameInfo const& g) { return g.id == kId; });
  if (entry != all.end()) ctx.push(makeGameScreen(*entry, IGame::Mode::New, parent));
}

long long progress(nlohmann::json const& record) {
  nlohmann::json const empty = nlohmann::json::object();
  nlohmann::json const* table = jsonMember(record, "table");
  nlohmann::json const* game = jsonMember(table ? *table : empty, "game");
  return std::max<long long>(1, jsonInteger<long long>(game ? *game : empty, "word_number", 1));
}

}  // namespace

LocalGame hangmanLocalGame() {
  LocalGame game;
  game.id = kId;
  game.seats = 1;
  game.minBots = 0;
  game.botsAllowed = false;
  game.options = options;
  game.open = open;
  game.progress = progress;
  game.players = [](Context& ctx, nlohmann::json const&) { return std::vector<std::string>{localPlayerName(ctx)}; };
  return game;
}

GameInfo hangmanGameInfo() {
  GameInfo info;
  info.id = kId;
  info.make = [] { return std::make_unique<HangmanTable>(false); };
  info.online = true;
  info.category = "puzzle";
  info.table = [](Context& ctx, Screen* parent, bool) { return makeLocalTable(ctx, hangmanLocalGame(), parent); };
  info.saved = [](Context& ctx, Screen* parent) { return makeLocalSaved(ctx, hangmanLocalGame(), parent); };
  return info;
}

}  // namespace orv
