#pragma once
// The connection screen between the main menu and the casino. It connects,
// speaks every state of the connection, resumes a remembered session or
// opens the account menu, and after a loss with a remembered session tries
// again on its own for a minute. The casino's menus fall back to it when the
// connection ends. It has no lines: activate retries after a failure, back
// disconnects and leaves.

#include <memory>

#include "frame/screen.h"

namespace orv {

std::unique_ptr<Screen> makeOnlineScreen();

}  // namespace orv
