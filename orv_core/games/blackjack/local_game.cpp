#include "games/blackjack/local_game.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "frame/context.h"
#include "frame/game_registry.h"
#include "frame/local_table.h"
#include "frame/saved_games.h"
#include "games/blackjack/options.h"
#include "games/blackjack/table.h"
#include "games/cards/dealer_voice.h"

namespace orv {

namespace {

constexpr char const* kTableId = "blackjack";

nlohmann::json const& tableOf(nlohmann::json const& entry) {
  static nlohmann::json const empty = nlohmann::json::object();
  auto const* table = jsonMember(entry, "table");
  return table ? *table : empty;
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
  LocalGame game = localGameRecord(kTableId, 7, 0, [](Context& ctx, nlohmann::json const& options, auto keep) {
    return makeBlackjackOptions(ctx, options, 0, std::move(keep));
  });
  // The dealer's first remarks (the greeting, the call for bets, the
  // shuffle), then the table's sounds, are decoded ahead while the player
  // is at the table; the start waits for none of them.
  game.ready = [sounds = folderSoundsReady("Blackjack")](Context& ctx) {
    bool const takes = cards::DealerVoice::takesReady(
        ctx, {"place_your_bets", "please_place_your_bets", "action", "shuffle_up", "shuffle"},
        {"alone", "bets", "shuffle"});
    return sounds(ctx) && takes;
  };
  game.progress = progress;
  game.players = players;
  return game;
}

}  // namespace orv

namespace orv {

GameInfo blackjackGameInfo() {
  return localTableGame("blackjack", "casino", [] { return std::make_unique<BlackjackGame>(); }, blackjackLocalGame);
}

}  // namespace orv
