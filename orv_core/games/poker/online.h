#pragma once
// The online poker table: the screen that hosts a poker table following a
// tournament of the game server. The lobby makes it when the first poker
// message reaches the player's table.

#include <memory>

#include "frame/screen.h"

namespace orv {

struct Context;

// A new online poker screen returning to `parent` when the connection is
// lost; the caller pushes it. Its table takes the game messages from the
// online client itself, beginning with the one still queued.
std::unique_ptr<Screen> makePokerOnline(Context& ctx, Screen* parent);

}  // namespace orv
