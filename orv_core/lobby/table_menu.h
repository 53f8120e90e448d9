#pragma once
// The menu of the table the player sits at, made when the server confirms a
// table: the lobby pushes it over itself.

#include <memory>

namespace orv {

struct Context;
class Screen;

// Null while no table menu can be shown; the caller then pushes nothing.
std::unique_ptr<Screen> makeTableMenu(Context& ctx, Screen* parent);

}  // namespace orv
