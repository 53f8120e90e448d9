#pragma once
// President at an online table: the screen the lobby's table menu pushes
// when the table's first "president_" message arrives.

#include <memory>

#include "frame/screen.h"

namespace orv {

struct Context;

// A new online President screen, not yet started; `parent` is where a lost
// connection leads back to.
std::unique_ptr<Screen> makePresidentOnline(Context& ctx, Screen* parent);

}  // namespace orv
