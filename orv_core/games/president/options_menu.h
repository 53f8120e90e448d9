#pragma once
// The options menu of a President table: trick mode, who leads the first
// round, the revolution rule and the thinking time, each chosen from a list.
// It edits a copy of the options and hands the validated JSON of
// orv::president::Settings to `onDone`; back drops the edits. The local
// table keeps the result for its next game; an online table sends it to the
// server.

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "frame/screen.h"

namespace orv {

struct Context;

// The menu, for the caller to push. `current` may be empty (the defaults).
std::unique_ptr<Screen> makePresidentOptions(Context& ctx, nlohmann::json const& current,
                                             std::function<void(Context&, nlohmann::json const&)> onDone);

}  // namespace orv
