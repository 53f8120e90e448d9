#pragma once
// Making a table in up to three spoken steps: a kind of game, a game of that
// kind, and the level of a game that comes in levels. The last choice asks
// the server for the table; once it confirms, the whole chain of choosers
// gives its place to the table's menu, so leaving the table returns to the
// lobby.

#include <memory>

#include "frame/game_registry.h"

namespace orv {

struct Context;
class Screen;

// The first step; `parent` is the lobby's parent. Only games played online
// are offered, and a kind without any is left out.
std::unique_ptr<Screen> makeNewTableMenu(Context& ctx, Screen* parent);
// The same over `list`, which outlives every step of the chain.
std::unique_ptr<Screen> makeNewTableMenu(Context& ctx, Screen* parent, GameList const& list);

}  // namespace orv
