#pragma once
// The online blackjack table: the screen that follows a blackjack game of
// the game server for a seated player or a spectator. The lobby makes it
// when the first blackjack message reaches the player's table.

#include <memory>

#include "frame/screen.h"

namespace orv {

struct Context;

// A new online blackjack screen returning to `parent` when the connection is
// lost; the caller pushes it. It takes the table's game messages from the
// online client itself, beginning with the one still queued.
std::unique_ptr<Screen> makeBlackjackOnline(Context& ctx, Screen* parent);

}  // namespace orv
