#pragma once
// The options menu of a poker table: starting stack, small blind, minutes
// between blind rises, betting limit, raises per round and thinking time.
// One line per option shows its value; a list of choices or a number form
// changes it, two step keys walk a list, a line validates and one restores
// the defaults. The validated options (the JSON of poker::Settings) go to
// `onDone`; back drops the edits. The local table keeps them for its next
// tournament; an online table sends them to the server.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "frame/screen.h"

namespace orv {

struct Context;

// The menu, for the caller to push. `current` may be empty (the defaults).
std::unique_ptr<Screen> makePokerOptions(Context& ctx, nlohmann::json const& current,
                                         std::function<void(Context&, nlohmann::json const&)> onDone);

}  // namespace orv
