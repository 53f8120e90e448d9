// The lobby: the casino's chat, private lines and their conversations, the
// list of all players, privacy, ignoring and reporting a player, and the
// leaderboards.

#include "support/server/server_state.h"

namespace orv::test {

// The sender is signed in too, so the line comes back to them like everybody else's.
void GameServer::State::say(Request const& r) {
  json line = {{"from", r.c.account}, {"text", text(r.m, "text")}, {"admin", r.mine->admin}};
  history.push_back(line);
  // The type goes on after the line is stored, so the history keeps bare lines of "from", "text"
  // and "admin".
  line["t"] = "said";
  eachSignedIn([&](Connection& o) { sendTo(o, line); });
}

// The line is kept even when the other player is offline, under both folded names so that
// showConversation can match it. The sender gets it back as confirmation; someone writing to
// themselves gets it once, as the second send skips the sender's own connection.
void GameServer::State::tell(Request const& r) {
  Connection& c = r.c;
  json const line = {{"t", "told"}, {"from", c.account}, {"to", r.name}, {"text", text(r.m, "text")}};
  privateLines.push_back({r.me, r.key, {{"from", c.account}, {"text", text(r.m, "text")}}});
  sendTo(c, line);
  if (Connection* o = byName(r.name); o && o != &c) sendTo(*o, line);
}

// Lines of both directions are gathered in the order they were told.
void GameServer::State::showConversation(Request const& r) {
  json lines = json::array();
  for (auto const& l : privateLines)
    if ((l.from == r.me && l.to == r.key) || (l.from == r.key && l.to == r.me)) lines.push_back(l.line);
  sendTo(r.c, {{"t", "conversation"}, {"name", r.name}, {"messages", lines}});
}

void GameServer::State::listConversations(Request const& r) {
  sendTo(r.c, {{"t", "conversations"}, {"items", json::array()}});
}

void GameServer::State::listPlayers(Request const& r) {
  json items = json::array();
  for (auto const& [k, a] : accounts) items.push_back({{"name", a.name}, {"online", byName(a.name) != nullptr}});
  sendTo(r.c, {{"t", "all_players"}, {"items", items}, {"accounts", accounts.size()}});
}

// A setting that is absent or not an integer becomes 1 rather than keeping its old value:
// {"messages": 0} alone stores 0 for messages and 1 for the other four.
void GameServer::State::setPrivacy(Request const& r) {
  json p = {{"t", "privacy"}};
  for (char const* k : {"messages", "invites", "joins", "presence", "tables"}) {
    p[k] = number(r.m, k, 1);
    r.mine->privacy[k] = p[k];
  }
  sendTo(r.c, p);
}

// "ignore" and "unignore", confirmed as "ignored" and "unignored".
void GameServer::State::ignorePlayer(Request const& r) { sendTo(r.c, {{"t", r.type + "d"}, {"name", r.name}}); }

void GameServer::State::reportPlayer(Request const& r) {
  reports.push_back({{"from", r.c.account}, {"name", r.name}, {"reason", text(r.m, "reason")}, {"days_ago", 0}});
  sendTo(r.c, {{"t", "reported"}, {"name", r.name}});
}

// A game and period without a board are answered with an empty list, not an error.
void GameServer::State::showLeaderboard(Request const& r) {
  auto board = boards.find({text(r.m, "game"), text(r.m, "period")});
  sendTo(r.c, {{"t", "leaderboard"}, {"game", text(r.m, "game")}, {"period", text(r.m, "period")},
               {"items", board != boards.end() ? board->second : json::array()}});
}

}  // namespace orv::test
