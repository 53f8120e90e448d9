#pragma once
// The open tables of the casino, one spoken line each; choosing a line joins
// that table, and once the server confirms, the table's menu takes this
// list's place (leaving the table returns to the lobby, not to the list).

#include <memory>

namespace orv {

struct Context;
class Screen;

// `parent` is the lobby's parent. The list is built when entered and follows
// the server's changes while shown, keeping the selected table.
std::unique_ptr<Screen> makeTablesMenu(Context& ctx, Screen* parent);

}  // namespace orv
