// A client's text message to its answer: a test's responder when it set
// one, else the handler its type names, once the sender has what that
// handler needs (an account, a table).

#include <map>
#include <string_view>

#include "support/server/server_state.h"

namespace orv::test {

namespace {

using State = GameServer::State;

// What a message needs of its sender before its handler sees it.
enum class Needs { Nothing, Account, Table };

// The handler is a pointer to a member function of State, called as (this->*handler)(request) once
// the sender meets needs.
struct Route {
  Needs needs;
  void (State::*handler)(State::Request const&);
};

// Built on the first call and kept from then on; the string_view keys point at literals, which
// live as long as the program. Several types may share a handler, as "ignore" and "unignore" do,
// since the Request carries the type along.
std::map<std::string_view, Route> const& routes() {
  static std::map<std::string_view, Route> const all = {
      // The handshake and the connection's upkeep.
      {"hello", {Needs::Nothing, &State::greet}},
      {"ping", {Needs::Nothing, &State::answerPing}},
      {"pong", {Needs::Nothing, &State::takePong}},
      {"bye", {Needs::Nothing, &State::sayGoodbye}},
      // Signing in.
      {"register", {Needs::Nothing, &State::registerAccount}},
      {"login", {Needs::Nothing, &State::logIn}},
      {"resume", {Needs::Nothing, &State::resumeSession}},
      {"recover", {Needs::Nothing, &State::recoverAccount}},
      // The account.
      {"logout", {Needs::Account, &State::logOut}},
      {"change_password", {Needs::Account, &State::changePassword}},
      {"delete_account", {Needs::Account, &State::deleteAccount}},
      {"rename", {Needs::Account, &State::renameAccount}},
      // The lobby.
      {"say", {Needs::Account, &State::say}},
      {"tell", {Needs::Account, &State::tell}},
      {"conversation", {Needs::Account, &State::showConversation}},
      {"conversations", {Needs::Account, &State::listConversations}},
      {"all_players", {Needs::Account, &State::listPlayers}},
      {"friends", {Needs::Account, &State::listFriends}},
      {"friend_request", {Needs::Account, &State::requestFriend}},
      {"friend_accept", {Needs::Account, &State::acceptFriend}},
      {"friend_refuse", {Needs::Account, &State::refuseFriend}},
      {"friend_cancel", {Needs::Account, &State::cancelFriend}},
      {"friend_remove", {Needs::Account, &State::removeFriend}},
      {"set_privacy", {Needs::Account, &State::setPrivacy}},
      {"ignore", {Needs::Account, &State::ignorePlayer}},
      {"unignore", {Needs::Account, &State::ignorePlayer}},
      {"report", {Needs::Account, &State::reportPlayer}},
      {"leaderboard", {Needs::Account, &State::showLeaderboard}},
      // Moderation.
      {"warn", {Needs::Account, &State::moderate}},
      {"mute", {Needs::Account, &State::moderate}},
      {"kick", {Needs::Account, &State::moderate}},
      {"ban", {Needs::Account, &State::moderate}},
      {"unban", {Needs::Account, &State::moderate}},
      {"reports", {Needs::Account, &State::listReports}},
      // Tables.
      {"create_table", {Needs::Account, &State::createTable}},
      {"join_table", {Needs::Account, &State::joinTable}},
      {"leave_table", {Needs::Account, &State::leaveOwnTable}},
      {"saved_games", {Needs::Account, &State::listSavedGames}},
      {"delete_saved", {Needs::Account, &State::deleteSaved}},
      {"open_saved", {Needs::Account, &State::openSaved}},
      // At a table.
      {"table_say", {Needs::Table, &State::tableSay}},
      {"start_table", {Needs::Table, &State::startTable}},
      {"set_table_private", {Needs::Table, &State::setTablePrivate}},
      {"invite", {Needs::Table, &State::invite}},
      {"add_bot", {Needs::Table, &State::addBot}},
      {"remove_bot", {Needs::Table, &State::removeBot}},
      {"toggle_spectator", {Needs::Table, &State::toggleSpectator}},
      {"ban_from_table", {Needs::Table, &State::banFromTable}},
      {"table_stream", {Needs::Table, &State::shareStream}},
      {"table_stream_stop", {Needs::Table, &State::shareStream}},
  };
  return all;
}

}  // namespace

// The lock is held until the answer is complete, so responders and handlers all run under it and
// messages are handled one at a time. The text is recorded before it is parsed, so unreadable
// messages and those dropped by a fault are on record too.
void GameServer::State::onText(Connection& c, std::string const& data) {
  std::lock_guard lock(mutex);
  record(c.number, true, false, data);
  // With exceptions turned off, broken JSON gives a discarded value, which is not an object and so
  // ends in the "unreadable" answer below.
  json const m = json::parse(data, nullptr, false);
  if (!m.is_object() || !m.contains("t") || !m["t"].is_string()) {
    sendTo(c, {{"t", "error"}, {"code", "unreadable"}});
    return;
  }
  std::string const type = m["t"].get<std::string>();
  if (fault == ServerFault::Silence && type != "hello") return;
  if (auto flood = floods.find(type); flood != floods.end()) {
    // The two amounts are copied out before the entry is erased. A flood happens once per setting:
    // the next message of this type is answered normally.
    auto const [before, after] = flood->second;
    floods.erase(flood);
    sendFlood(c, before);
    answer(c, type, m);
    sendFlood(c, after);
    return;
  }
  answer(c, type, m);
}

// A responder takes the whole answer and stays in place for later messages; if it returns no
// replies, the client hears nothing. A refusal is used up by the first message it meets, but a
// responder for the same type comes first and leaves it unspent. Only when neither is set does the
// real handler run.
void GameServer::State::answer(Connection& c, std::string const& type, json const& m) {
  if (auto it = responders.find(type); it != responders.end()) {
    for (auto const& reply : it->second(c.number, m)) sendTo(c, reply);
    return;
  }
  if (auto it = refuseOnce.find(type); it != refuseOnce.end()) {
    sendTo(c, {{"t", "account_error"}, {"code", it->second}});
    refuseOnce.erase(it);
    return;
  }
  handle(c, type, m);
}

// A type without a route of its own is an unknown friendship's
// ("friend_...", left unanswered), the host's options of the table's game
// ("..._options", before it plays) or the game's own message.
void GameServer::State::handle(Connection& c, std::string const& type, json const& m) {
  // Starts with only what the message itself gives. The account fields and the table are filled in
  // below as each need is met, so a handler routed with Needs::Nothing must not use mine or table,
  // which are still null.
  Request r{c, type, m, text(m, "name"), {}, {}, nullptr, nullptr};
  r.key = net::foldName(r.name);
  auto const found = routes().find(type);
  Route const* route = found != routes().end() ? &found->second : nullptr;
  if (route && route->needs == Needs::Nothing) return (this->*route->handler)(r);

  if (c.account.empty()) return accountError(c, "not_logged_in");
  r.me = net::foldName(c.account);
  // Points at the stored account itself, so what a handler writes through it lasts, as in
  // changePassword.
  r.mine = &accounts[r.me];
  if (route && route->needs == Needs::Account) return (this->*route->handler)(r);
  // Dropped before the table check; further down, an unknown "friend_..." type from a player at a
  // table would be passed to the game.
  if (!route && type.rfind("friend_", 0) == 0) return;

  // Table number 0 means no table. Unlike a missing account, this gets no error answer.
  if (!c.table) return;
  r.table = &tables[c.table];
  if (route) return (this->*route->handler)(r);
  // "_options" is 8 characters long, so the size test asks for something in front of it:
  // "president_options" passes, a bare "_options" goes to the game. Once the table plays, options
  // messages go to the game as well.
  if (!r.table->playing && type.size() > 8 && type.ends_with("_options")) return setGameOptions(r);
  passToGame(r);
}

}  // namespace orv::test
