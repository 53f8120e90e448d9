#pragma once
// The texts the casino builds from what the server says: the spoken form of
// an error reply, of a leaderboard place, and the name of a game. Only built
// here; the caller speaks them.

#include <string>
#include <vector>

namespace orv {
struct Context;
struct Lang;
namespace net {
struct Reply;
struct GameEvent;
}  // namespace net
}  // namespace orv

namespace orv::online {

// `signedIn` is true where the player is already signed in (the lobby, the
// game screens): a "wrong_credentials" there is a wrong password; the
// account menu and the connection screen pass false.
std::string errorText(Context& ctx, net::Reply const& reply, bool signedIn);
// "platform.leaderboard_place" with the event's total, best, week and all.
std::string placeText(Context& ctx, net::GameEvent const& event);
// The phrase "<id>.name".
std::string gameName(Lang const& lang, std::string const& id);
// The names in their order, each bounded (lobby/heard_text.h), separated by
// ", ".
std::string joinNames(Lang const& lang, std::vector<std::string> const& names);

}  // namespace orv::online
