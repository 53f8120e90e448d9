#pragma once
// Everything the player can do toward one other player of the casino: a
// private message, the friendship steps that fit now, ignoring, reporting,
// and for an administrator warning, muting, lifting a mute, removing from
// the server and banning.

#include <memory>
#include <string>

namespace orv {

struct Context;
class Screen;

// `parent` is the lobby's parent; `targetIsAdmin` leaves the administrator's
// items out (the players list knows who is one; the all-players list does
// not). The items are fixed when made; the title and the ignore label follow
// the client. The context must hold an online client.
std::unique_ptr<Screen> makePlayerMenu(Context& ctx, Screen* parent, std::string name, bool targetIsAdmin);

}  // namespace orv
