#pragma once
// How the frame's local table plays archery: every archery match without
// the server, a solo one included, is opened here, refereed by LocalHost and
// played on the match screen; its stored forms are those of match_state.h
// and match_storage.h. Main thread only.

#include <memory>
#include <string>

#include "frame/game_registry.h"
#include "frame/local_game.h"
#include "frame/screen.h"

namespace orv {

struct Context;

// The local-table descriptor of an archery level: 8 seats, bots allowed,
// none needed, no options.
LocalGame archeryLocalGame(std::string const& id);
// The screen of the level's interrupted match, or its local table when it
// has none.
std::unique_ptr<Screen> makeArcheryLocalResume(Context& ctx, std::string const& id, Screen* parent);
// The registry entry of an archery level. A level is always played at its
// local table, so the entry makes no game of its own.
GameInfo archeryGameInfo(std::string const& id, std::string const& levelKey);

}  // namespace orv
