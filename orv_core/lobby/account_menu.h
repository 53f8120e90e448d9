#pragma once
// The account menu: sign in, create an account, set a new password with the
// recovery key, or leave (which disconnects). The connection screen opens it
// when there is no session to resume, and the lobby after signing out or
// deleting the account.

#include <memory>
#include <string>

namespace orv {

struct Context;
class Screen;

// `notice`, when not empty, is said once on entry.
std::unique_ptr<Screen> makeAccountMenu(Context& ctx, Screen* parent, std::string const& notice);

}  // namespace orv
