#include "games/blackjack/local_game.h"

#include <algorithm>
#include <limits>
#include <string>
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

constexpr char const* kId = "blackjack";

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
  LocalGame game;
  game.id = kId;
  game.seats = 7;
  game.minBots = 0;
  game.botsAllowed = true;
  game.options = [](Context& ctx) {
    return makeBlackjackOptions(ctx, localOptions(ctx, kId), 0, keepLocalOptions(kId));
  };
  game.open = openLocalGame(kId);
  // The table's sounds and the dealer's first remarks (the greeting, the
  // call for bets, the shuffle) are decoded ahead of the first frames.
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
