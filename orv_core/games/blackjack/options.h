#pragma once
// The blackjack options menu: how long a player may think on a turn. The
// local table edits the stored options with it; the lobby edits an online
// table's. The edit is handed to `done` only when the player validates.

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "frame/screen.h"

namespace orv {

struct Context;

// The menu over `options` ("think_seconds"), opening on `defaultValue` when
// they hold no valid think time; the caller pushes it. `done` receives
// {"think_seconds": value} after the menu has left the stack.
std::unique_ptr<Screen> makeBlackjackOptions(Context& ctx, nlohmann::json const& options, int defaultValue,
                                             std::function<void(Context&, nlohmann::json const&)> done);

}  // namespace orv
