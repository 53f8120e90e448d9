#pragma once
// How the table reaches the games, as data: the first message of a game at
// the table opens the screen of the row whose prefix begins its type, and
// the host's options line opens the options menu of the table's game id.
// The lobby knows the games only through these rows.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orv {

struct Context;
class Screen;

// A game's online screen under `parent`; it takes the table's game messages
// from the client itself.
using OnlineScreenMaker = std::function<std::unique_ptr<Screen>(Context&, Screen* parent)>;
// Called with the edited settings once the host validates them.
using OptionsDone = std::function<void(Context&, nlohmann::json const&)>;
// A game's options menu over `settings`; it pops itself before `done`.
using OptionsMaker = std::function<std::unique_ptr<Screen>(Context&, nlohmann::json const& settings, OptionsDone done)>;

struct OnlineScreenRoute {
  std::string prefix;  // matches every type that begins with it
  OnlineScreenMaker make;
};

struct TableOptionsRoute {
  std::string game;    // the table's game id
  std::string prefix;  // the game's message prefix: "<prefix>_options" is sent
  OptionsMaker make;
};

// First match wins.
std::vector<OnlineScreenRoute> const& onlineScreenMakers();
std::vector<TableOptionsRoute> const& tableOptionsMakers();

// The row of a table's game id; null when the game has no options line.
TableOptionsRoute const* tableOptionsFor(std::string const& game);

// Tests only: their own rows in place of the program's, until
// restoreGameRoutes.
void useGameRoutes(std::vector<OnlineScreenRoute> screens, std::vector<TableOptionsRoute> options);
void restoreGameRoutes();

}  // namespace orv
