#pragma once
// The administrators' tasks that do not start from a player's menu: reading
// the reports players filed, and lifting a ban or a mute by the account's
// name.

#include <memory>

namespace orv {

struct Context;
class Screen;

// `parent` is the lobby's parent. The context must hold an online client.
std::unique_ptr<Screen> makeAdminMenu(Context& ctx, Screen* parent);

}  // namespace orv
