#pragma once
// The people at the table as a list: the seated players, then the onlookers.
// The table's host, and an administrator at any table, ban a person from the
// table by choosing the person's line and confirming.

namespace orv {

struct Context;
class Screen;

// Pushes the list as the table is now; `parent` is where the list returns
// when the connection drops (the lobby's parent). Away from a table the list
// has a title and no lines.
void openTablePlayers(Context& ctx, Screen* parent);

}  // namespace orv
