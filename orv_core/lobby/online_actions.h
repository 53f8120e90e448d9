#pragma once
// Walks through the casino from anywhere in the program: to a table through
// the lobby menu, and the actions on another player that the friends view
// and the player menu share.

#include <string>

namespace orv {
struct Context;
}

namespace orv::online {

// Back to the topmost casino menu, then joins the table with an empty code;
// at a table whose game runs it only says that the player is busy. False,
// doing nothing, without an online client or a casino menu on the stack.
bool goToTable(Context& ctx, int tableId);

// The player is now at a table: the table menu goes over the topmost casino
// menu (the screens above the lobby are retired first). Nothing without a
// casino menu on the stack.
void openTableFromLobby(Context& ctx);

// One friends action (orv::friends::Action) on a player: the friend
// requests are sent, removing asks first, join goes to the friend's table,
// invite invites; message (handled by the callers) and unknown values do
// nothing, as does everything without an online client.
void doFriendAction(Context& ctx, int action, std::string const& name);

}  // namespace orv::online
