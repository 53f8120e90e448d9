#include "lobby/game_routes.h"

#include <algorithm>
#include <utility>

#include "games/archery/online.h"
#include "games/blackjack/online.h"
#include "games/blackjack/options.h"
#include "games/hangman/online.h"
#include "games/hangman/options_menu.h"
#include "games/poker/online.h"
#include "games/poker/options_menu.h"
#include "games/president/online.h"
#include "games/president/options_menu.h"

namespace orv {

namespace {

// The program's rows, one per game, in the order the client tests the
// prefixes (first match wins).
std::vector<OnlineScreenRoute> programScreens() {
  return {
      {"bj_", makeBlackjackOnline},
      {"poker_", makePokerOnline},
      {"president_", makePresidentOnline},
      {"hangman_", makeHangmanOnline},
      {"archery_", makeArcheryOnline},
  };
}

// A game whose host sets options before the start (archery has none). The
// online blackjack table's think time defaults to 30 seconds; hangman's host
// edits the full set of table options.
std::vector<TableOptionsRoute> programOptions() {
  return {
      {"blackjack", "bj",
       [](Context& c, nlohmann::json const& s, OptionsDone d) { return makeBlackjackOptions(c, s, 30, std::move(d)); }},
      {"poker", "poker", makePokerOptions},
      {"president", "president", makePresidentOptions},
      {"hangman", "hangman",
       [](Context& c, nlohmann::json const& s, OptionsDone d) { return makeHangmanOptions(c, s, true, std::move(d)); }},
  };
}

struct Routes {
  std::vector<OnlineScreenRoute> screens = programScreens();
  std::vector<TableOptionsRoute> options = programOptions();
};

Routes& routes() {
  static Routes all;
  return all;
}

}  // namespace

std::vector<OnlineScreenRoute> const& onlineScreenMakers() { return routes().screens; }

std::vector<TableOptionsRoute> const& tableOptionsMakers() { return routes().options; }

TableOptionsRoute const* tableOptionsFor(std::string const& game) {
  auto const& rows = tableOptionsMakers();
  auto const row = std::find_if(rows.begin(), rows.end(), [&](auto const& r) { return r.game == game; });
  return row != rows.end() ? &*row : nullptr;
}

void useGameRoutes(std::vector<OnlineScreenRoute> screens, std::vector<TableOptionsRoute> options) {
  routes().screens = std::move(screens);
  routes().options = std::move(options);
}

void restoreGameRoutes() { routes() = Routes{}; }

}  // namespace orv
