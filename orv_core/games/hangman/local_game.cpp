#include "games/hangman/local_game.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "frame/local_table.h"
#include "frame/saved_games.h"
#include "games/hangman/options_menu.h"
#include "games/hangman/table.h"

namespace orv {

namespace {

constexpr char const* kId = "hangman";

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
  game.options = [](Context& ctx) {
    return makeHangmanOptions(ctx, localOptions(ctx, kId), false, keepLocalOptions(kId));
  };
  game.open = openLocalGame(kId);
  game.ready = folderSoundsReady("Hangman");
  game.progress = progress;
  game.players = [](Context& ctx, nlohmann::json const&) { return std::vector<std::string>{localPlayerName(ctx)}; };
  return game;
}

GameInfo hangmanGameInfo() {
  return localTableGame(kId, "puzzle", [] { return std::make_unique<HangmanTable>(false); }, hangmanLocalGame);
}

}  // namespace orv
