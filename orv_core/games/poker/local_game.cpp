#include "games/poker/local_game.h"

#include <algorithm>
#include <memory>

#include "base/json.h"
#include "frame/local_table.h"
#include "frame/saved_games.h"
#include "games/cards/dealer_voice.h"
#include "games/poker/hand_lookup.h"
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

}  // namespace

LocalGame pokerLocalGame() {
  LocalGame game;
  game.id = kId;
  game.seats = poker::kMaxSeats;
  game.minBots = 1;
  game.botsAllowed = true;
  game.options = [](Context& ctx) { return makePokerOptions(ctx, localOptions(ctx, kId), keepLocalOptions(kId)); };
  game.open = openLocalGame(kId);
  // The table opens with its sounds and the dealer's first remarks decoded
  // and the evaluation's tables made, all ahead, so that the first hand's
  // frames build nothing.
  game.ready = [sounds = folderSoundsReady("Poker")](Context& ctx) {
    bool const tables = poker::evaluationReadyAhead();
    bool const takes = cards::DealerVoice::takesReady(
        ctx, {"poker_texas_hold_em", "poker_no_limit", "poker_tournament_of_champions", "poker_small_blind",
              "poker_big_blind"},
        {});
    return sounds(ctx) && tables && takes;
  };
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
  return localTableGame(kId, "casino", [] { return std::make_unique<PokerTable>(false); }, pokerLocalGame);
}

}  // namespace orv
