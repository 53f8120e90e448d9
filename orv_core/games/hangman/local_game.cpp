/*
 * Adapts the frame's generic local-game record to hangman and registers it together with a factory
 * for the table.
 */
#include "games/hangman/local_game.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/local_table.h"
#include "frame/saved_games.h"
#include "games/hangman/options_menu.h"
#include "games/hangman/table.h"

namespace orv {

LocalGame hangmanLocalGame() {
  // The false limits the menu to its first four options, without mode, thinking time and round
  // time.
  LocalGame game = localGameRecord(kHangmanId, 1, 0, [](Context& ctx, nlohmann::json const& options, auto keep) {
    return makeHangmanOptions(ctx, options, false, std::move(keep));
  });
  game.ready = folderSoundsReady("Hangman");
  game.progress = savedGameCount("word_number");
  game.players = [](Context& ctx, nlohmann::json const&) { return std::vector<std::string>{localPlayerName(ctx)}; };
  return game;
}

GameInfo hangmanGameInfo() {
  // Each call of the factory builds a new table, owned by its caller.
  return localTableGame(kHangmanId, "puzzle", [] { return std::make_unique<HangmanTable>(false); }, hangmanLocalGame);
}

}  // namespace orv
