#pragma once
// The local table: the spoken lobby in front of a game played alone on this
// computer. The player hears who sits at the table (themself and bots), adds
// or removes bots, edits the game's options, and starts the game, or resumes
// a table saved earlier. Leave and back return to the parent screen.

#include <memory>

#include "frame/local_game.h"
#include "frame/screen.h"

namespace orv {

struct Context;

// A new table.
std::unique_ptr<Screen> makeLocalTable(Context& ctx, LocalGame game, Screen* parent);
// The table of the saved entry `slot` (0: a new table).
std::unique_ptr<Screen> makeLocalTable(Context& ctx, LocalGame game, Screen* parent, long long slot);

}  // namespace orv
