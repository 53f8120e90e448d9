#pragma once
// The online games the server keeps saved for the player, one spoken line
// each: choosing one opens it again as a table (whose menu then takes this
// list's place), the delete key removes one after a confirmation.

#include <memory>

namespace orv {

struct Context;
class Screen;

// Built at once from the client's saved games; `parent` is the lobby's
// parent. The lobby shows it only when the list is not empty.
std::unique_ptr<Screen> makeSavedTablesMenu(Context& ctx, Screen* parent);

}  // namespace orv
