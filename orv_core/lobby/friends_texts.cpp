/*
 * Turns what the client knows of a player into the actions offered, their labels, a status and a
 * line on where a friend is. actions() and status() test friend, request received and request sent
 * in the same order, so the two agree on a player. Nothing is stored here: each call reads the
 * client's state of that moment.
 */
#include "lobby/friends_texts.h"

#include "base/lang.h"
#include "lobby/heard_text.h"
#include "net/online_client.h"

namespace orv::friends {

std::vector<Action> actions(net::OnlineClient const& client, std::string const& name, bool withMessage) {
  std::vector<Action> out;
  if (withMessage) out.push_back(Message);
  if (net::FriendInfo const* pal = client.friendInfo(name)) {
    // The table ids are compared only while the player sits at a table. A friend at table 7 and
    // the player at idle table 3 give Join, Invite, Remove; with both at table 7, Remove alone is
    // left.
    bool const atTheirTable = pal->where == "table" && client.atTable && client.table.id == pal->table;
    if (pal->where == "table" && !atTheirTable) out.push_back(Join);
    if (pal->where != "offline" && client.atTable && !client.table.playing && !atTheirTable) out.push_back(Invite);
    out.push_back(Remove);
  } else if (client.hasIncomingRequest(name)) {
    out.push_back(Accept);
    out.push_back(Refuse);
  } else if (client.hasOutgoingRequest(name)) {
    out.push_back(Cancel);
  } else {
    out.push_back(Request);
  }
  return out;
}

std::string label(Lang const& lang, Action action, std::string const& name) {
  // Indexed by the value of Action, so the order must follow the enum: a new action needs its key
  // at the same place and a wider range check below.
  static char const* const keys[] = {"platform.friend_message_menu", "platform.friend_request_menu",
                                     "platform.friend_accept_menu",  "platform.friend_refuse_menu",
                                     "platform.friend_cancel_menu",  "platform.friend_remove_menu",
                                     "platform.friend_join_menu",    "platform.friend_invite_menu"};
  // An Action cast from a number may hold a value outside the list, which would read past the
  // array.
  if (action < 0 || action > 7) return {};
  return lang.format(keys[action], {Arg("name", name)});
}

std::string status(Lang const& lang, net::OnlineClient const& client, std::string const& name) {
  if (client.friendInfo(name)) return lang.get("platform.friend_status_friend");
  if (client.hasIncomingRequest(name)) return lang.get("platform.friend_status_received");
  if (client.hasOutgoingRequest(name)) return lang.get("platform.friend_status_sent");
  return lang.get("platform.friend_status_none");
}

// Any `where` other than the three tested, an unknown word included, is told as offline. `game` is
// used for a friend playing or at a table.
std::string friendLine(Lang const& lang, net::FriendInfo const& pal, std::string const& game) {
  Arg const name("name", online::heardName(lang, pal.name));
  if (pal.where == "casino") return lang.format("platform.friend_where_casino", {name});
  if (pal.where == "playing") return lang.format("platform.friend_where_playing", {name, Arg("game", game)});
  if (pal.where == "table") {
    std::string line = lang.format("platform.friend_where_table",
                                   {name, Arg("game", game), Arg("n", pal.players), Arg("max", pal.max)});
    if (pal.isPrivate) line += ", " + lang.get("platform.table_private");
    return line;
  }
  // A negative count gives the line without a day, 0 says today, and 3 is passed on as n = 3.
  if (pal.daysAgo < 0) return lang.format("platform.friend_where_offline", {name});
  if (pal.daysAgo == 0) return lang.format("platform.friend_where_offline_today", {name});
  return lang.format("platform.friend_where_offline_days", {name, Arg("n", static_cast<long long>(pal.daysAgo))});
}

}  // namespace orv::friends
