#pragma once
// The signed-in player's own account: the sign-in name, renaming, a new
// password, signing out and deleting the account. Every operation ends in
// the lobby's common reply handling.

#include <memory>

namespace orv {

struct Context;
class Screen;

// The context must hold an online client.
std::unique_ptr<Screen> makeMyAccountMenu(Context& ctx, Screen* parent);

}  // namespace orv
