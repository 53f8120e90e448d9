#pragma once
// The main menu: the root of the screen stack for the whole run. Its lines
// depend on what the host offers (saving the spoken history, quitting);
// back quits, or announces the menu again when the host cannot quit.

#include <ctime>
#include <memory>
#include <string>

#include "frame/menu_screen.h"

namespace orv {

struct Context;
struct Lang;

std::unique_ptr<MenuScreen> makeMainMenu(Context& ctx);

// The name under which the spoken history is offered for saving: the phrase
// "platform.history_file", a blank, the local date and time `when` as
// "2025-03-05 14-07", then ".html".
std::string historyFileName(Lang const& lang, std::time_t when);

}  // namespace orv
