#include "games/poker/local_game.h"

#include <memory>

#include "frame/local_table.h"
#include "games/cards/dealer_voice.h"
#include "games/poker/hand_lookup.h"
#include "games/poker/options_menu.h"
#include "games/poker/table.h"

namespace orv {

LocalGame pokerLocalGame() {
  LocalGame game = localGameRecord(kPokerId, poker::kMaxSeats, 1, makePokerOptions);
  // The evaluation's tables, the dealer's first remarks and the table's
  // sounds are made ahead while the player is at the table, so that the
  // first hand's frames build little; the start waits for none of them.
  game.ready = [sounds = folderSoundsReady("Poker")](Context& ctx) {
    bool const tables = poker::evaluationReadyAhead();
    bool const takes = cards::DealerVoice::takesReady(
        ctx, {"poker_texas_hold_em", "poker_no_limit", "poker_tournament_of_champions", "poker_small_blind",
              "poker_big_blind"},
        {});
    return sounds(ctx) && tables && takes;
  };
  game.progress = savedGameCount("hand");
  // Bots out of the tournament are not listed.
  game.players = [](Context& ctx, nlohmann::json const& entry) { return savedSeatNames(ctx, entry, true); };
  return game;
}

GameInfo pokerGameInfo() {
  return localTableGame(kPokerId, "casino", [] { return std::make_unique<PokerTable>(false); }, pokerLocalGame);
}

}  // namespace orv
