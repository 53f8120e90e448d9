/*
 * Describes President to the frame. presidentLocalGame fills a shared local-table record with the
 * game's own parts, and presidentGameInfo passes that function on, together with a maker of
 * tables, as the registry entry.
 */
#include "games/president/local_game.h"

#include <memory>

#include "frame/local_table.h"
#include "games/president/options_menu.h"
#include "games/president/table.h"

namespace orv {

LocalGame presidentLocalGame() {
  LocalGame game = localGameRecord(kPresidentId, 7, 3, makePresidentOptions);
  game.ready = folderSoundsReady("Poker");
  game.progress = savedGameCount("round");
  game.players = [](Context& ctx, nlohmann::json const& entry) { return savedSeatNames(ctx, entry, false); };
  return game;
}

GameInfo presidentGameInfo() {
  return localTableGame(kPresidentId, "cards", [] { return std::make_unique<PresidentTable>(false); }, presidentLocalGame);
}

}  // namespace orv
