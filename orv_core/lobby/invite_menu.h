#pragma once
// The players present who could come to the player's table, one name a line;
// choosing a name invites that player and closes the list. The server's
// confirmation and refusals come back as a notice or an error.

#include <memory>

namespace orv {

struct Context;
class Screen;

// Everyone in the casino but the player and the table's seated players
// (onlookers may be invited to play); one "nobody" line when that leaves no
// one. The list is taken when made. `parent` is the lobby's parent.
std::unique_ptr<Screen> makeInviteMenu(Context& ctx, Screen* parent);

}  // namespace orv
