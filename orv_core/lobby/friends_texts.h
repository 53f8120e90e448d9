#pragma once
// What friendship sounds like, shared by the friends view, the player menu
// and the player lists: the actions that fit a player now, their labels,
// the friendship status and where a friend is. Pure readers of the client.

#include <string>
#include <vector>

namespace orv {
struct Lang;
namespace net {
class OnlineClient;
struct FriendInfo;
}  // namespace net
}  // namespace orv

namespace orv::friends {

enum Action : int { Message = 0, Request = 1, Accept = 2, Refuse = 3, Cancel = 4, Remove = 5, Join = 6, Invite = 7 };

// Message first when asked; then for a friend: join (at a table other than
// the player's), invite (present, and the player sits at an idle table the
// friend is not at), remove; for a request received: accept, refuse; for a
// request sent: cancel; for anyone else: request.
std::vector<Action> actions(net::OnlineClient const& client, std::string const& name, bool withMessage);
// The action's menu label with the name; empty for a value outside 0..7.
std::string label(Lang const& lang, Action action, std::string const& name);
// Friend, request received, request sent or none.
std::string status(Lang const& lang, net::OnlineClient const& client, std::string const& name);
// Where a friend is; `game` is the spoken name of the friend's game.
std::string friendLine(Lang const& lang, net::FriendInfo const& pal, std::string const& game);

}  // namespace orv::friends
