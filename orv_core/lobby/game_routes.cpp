#include "lobby/game_routes.h"

#include <algorithm>
#include <utility>

#include "games/blackjack/options.h"
#include "games/hangman/options_menu.h"
#include "games/poker/options_menu.h"
#include "games/president/options_menu.h"

namespace orv {

// The games' online screens, each defined with its game.
std::unique_ptr<Screen> makeBlackjackOnline(Context& ctx, Screen* parent);
std::unique_ptr<Screen> makePokerOnline(Context& ctx, Screen* parent);
std::unique_ptr<Screen> makePresidentOnline(Context& ctx, Screen* parent);
std::unique_ptr<Screen> makeHangmanOnline(Context& ctx, Screen* parent);
std::unique_ptr<Screen> makeArcheryOnline(Context& ctx, Screen* parent);

namespace {

// The program's rows. Each game adds one line with its online screen, in
// this order (first match wins):
//   {"bj_", makeBlackjackOnline},
//   {"poker_", makePokerOnline},
//   {"president_", makePresidentOnline},
//   {"hangman_", makeHangmanOnline},
//   {"archery_", makeArcheryOnline},
std::vector<OnlineScreenRoute> programScreens() {
  return {
  };
}

// A game whose host sets options before the start adds one line (archery
// has none):
//   {"blackjack", "bj", [](Context& c, nlohmann::json const& s, OptionsDone d) { return makeBlackjackOptions(c, s, 30, std::move(d)); }},
//   {"poker", "poker", makePokerOptions},
//   {"president", "president", makePresidentOptions},
//   {"hangman", "hangman", [](Context& c, nlohmann::json const& s, OptionsDone d) { return makeHangmanOptions(c, s, true, std::move(d)); }},
std::vector<TableOptionsRoute> programOptions() {
  return {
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
