#pragma once
// Archery at an online table: the match screen over the game server as
// referee, which the lobby's table menu pushes when the table's first
// "archery_" message arrives.

#include <memory>

#include "frame/screen.h"

namespace orv {

struct Context;

// The match screen over an OnlineHost of the context's online client;
// `parent` is where a lost connection leads back to.
std::unique_ptr<Screen> makeArcheryOnline(Context& ctx, Screen* parent);

}  // namespace orv
