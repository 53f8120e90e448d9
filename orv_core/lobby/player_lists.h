#pragma once
// The two lists that reach any other player: the players present in the
// casino, with the administrator mark and the friendship status, and every
// account the server reports, with the friendship status and whether it is
// online. Choosing a name opens that player's menu.

#include <memory>

namespace orv {

struct Context;
class Screen;

// Both take the lobby's parent, which the player menus get too.
std::unique_ptr<Screen> makePlayersMenu(Context& ctx, Screen* parent);
// Asks the server for the accounts when made, and says "loading" until the
// first answer of the casino visit has come.
std::unique_ptr<Screen> makeAllPlayersMenu(Context& ctx, Screen* parent);

}  // namespace orv
