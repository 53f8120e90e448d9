// Friendships between accounts: the friends list with where each friend
// is, and requests, answers and removals (of the player the message names),
// each confirmed to the player who acts, told to the other one, and
// followed by both friends lists.

#include "support/server/server_state.h"

namespace orv::test {

void GameServer::State::listFriends(Request const& r) { sendTo(r.c, friendsJson(r.me)); }

// A request is an ordered pair, sender first. Only the player's own direction is checked, so two
// players may each have a request open to the other.
void GameServer::State::requestFriend(Request const& r) {
  if (!accounts.count(r.key)) return accountError(r.c, "no_such_player");
  if (r.key == r.me) return accountError(r.c, "not_yourself");
  if (friendships.count({r.me, r.key})) return accountError(r.c, "already_friends");
  if (requests.count({r.me, r.key})) return accountError(r.c, "already_requested");
  requests.insert({r.me, r.key});
  friendsChanged(r, "friend_request_sent", {{"t", "friend_requested"}, {"from", r.c.account}});
}

void GameServer::State::acceptFriend(Request const& r) {
  // erase returns how many entries it removed, so one call both checks that the request exists and
  // takes it away.
  if (!requests.erase({r.key, r.me})) return accountError(r.c, "no_request");
  // The player may have asked the other one too; that request is settled by the same friendship
  // and must not stay in the lists.
  requests.erase({r.me, r.key});
  // A friendship is stored in both orders, so that a lookup or a list needs to match the first
  // name only. Adding and removing must always treat the two together.
  friendships.insert({r.me, r.key});
  friendships.insert({r.key, r.me});
  friendsChanged(r, "friend_added", {{"t", "friend_accepted"}, {"name", r.c.account}});
}

// No notice is passed, so the player who asked gets no message about the refusal, only a friends
// list without the request.
void GameServer::State::refuseFriend(Request const& r) {
  if (!requests.erase({r.key, r.me})) return accountError(r.c, "no_request");
  friendsChanged(r, "friend_refused");
}

void GameServer::State::cancelFriend(Request const& r) {
  // The reverse of the pair refuseFriend erases: here the acting player is the one who asked.
  if (!requests.erase({r.me, r.key})) return accountError(r.c, "no_request");
  friendsChanged(r, "friend_cancelled");
}

void GameServer::State::removeFriend(Request const& r) {
  if (!friendships.count({r.me, r.key})) return accountError(r.c, "no_such_player");
  friendships.erase({r.me, r.key});
  friendships.erase({r.key, r.me});
  friendsChanged(r, "friend_removed");
}

// Callers change friendships and requests first, because both lists are built afresh from them
// here. The confirmation and the notice go out before the lists that show the change.
void GameServer::State::friendsChanged(Request const& r, char const* confirmation, json const& notice) {
  sendTo(r.c, {{"t", confirmation}, {"name", displayName(r.key)}});
  if (!notice.is_null()) notify(r.key, notice);
  sendFriends(r.me);
  sendFriends(r.key);
}

// Where a friend is, as the friends list tells it.
nlohmann::json GameServer::State::friendJson(std::string const& folded) {
  json f = {{"name", displayName(folded)}, {"where", "offline"}};
  Connection* c = byName(displayName(folded));
  if (!c) return f;
  // A friend who is signed in but sits at no table finds no entry here and is reported in the
  // casino.
  auto t = tables.find(c->table);
  if (t == tables.end()) {
    f["where"] = "casino";
    return f;
  }
  f["where"] = t->second.playing ? "playing" : "table";
  f["table"] = t->second.id;
  f["game"] = t->second.game;
  f["players"] = t->second.players.size();
  f["max"] = t->second.max;
  f["private"] = t->second.isPrivate;
  return f;
}

nlohmann::json GameServer::State::friendsJson(std::string const& me) {
  json items = json::array(), incoming = json::array(), outgoing = json::array();
  for (auto const& [a, b] : friendships)
    if (a == me) items.push_back(friendJson(b));
  // One pass sorts the requests by direction: the pair (a, b) is outgoing in a's list, incoming in
  // b's, and absent from everybody else's.
  for (auto const& [from, to] : requests) {
    if (to == me) incoming.push_back(displayName(from));
    if (from == me) outgoing.push_back(displayName(to));
  }
  return {{"t", "friends"}, {"items", items}, {"incoming", incoming}, {"outgoing", outgoing}};
}

// The account's friends list, to its session when it has one.
void GameServer::State::sendFriends(std::string const& folded) {
  if (Connection* c = byName(displayName(folded))) sendTo(*c, friendsJson(folded));
}

// A player without a session misses the message, as nothing is kept for later; the friends list
// shows the new state when it is next asked for.
void GameServer::State::notify(std::string const& folded, json const& message) {
  if (Connection* c = byName(displayName(folded))) sendTo(*c, message);
}

}  // namespace orv::test
