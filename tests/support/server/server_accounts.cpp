// Accounts: registering, logging in (with a password, a session's token or
// the recovery code), and what a signed-in player does to the account:
// logging out, a new password, deleting it, a new name. Signing in tells
// the player the casino and the others that the player came.

#include "support/server/server_state.h"

namespace orv::test {

void GameServer::State::registerAccount(Request const& r) {
  if (r.name.empty()) return accountError(r.c, "name_invalid");
  if (text(r.m, "password").empty()) return accountError(r.c, "password_invalid");
  if (accounts.count(r.key)) return accountError(r.c, "name_taken");
  // The recovery code is made once, here, and registering is the only sign-in that passes it on to
  // the reply.
  Account a{r.name, text(r.m, "password"), randomHex(8), false};
  accounts[r.key] = a;
  signIn(r.c, a, "registered", a.recovery);
}

void GameServer::State::logIn(Request const& r) {
  auto it = accounts.find(r.key);
  if (it == accounts.end() || it->second.password != text(r.m, "password"))
    return accountError(r.c, "wrong_credentials");
  signIn(r.c, it->second, "logged_in");
}

void GameServer::State::resumeSession(Request const& r) {
  auto t = tokens.find(text(r.m, "token"));
  // A token whose account no longer exists counts as expired, just like an unknown one.
  if (t == tokens.end() || !accounts.count(t->second)) return accountError(r.c, "session_expired");
  Account const a = accounts[t->second];
  // A token works once: it is dropped here and signIn issues a fresh one. The account is looked up
  // first because the erase makes t unusable.
  tokens.erase(t);
  signIn(r.c, a, "logged_in");
}

void GameServer::State::recoverAccount(Request const& r) {
  auto it = accounts.find(r.key);
  if (it == accounts.end() || it->second.recovery != text(r.m, "recovery"))
    return accountError(r.c, "wrong_recovery");
  it->second.password = text(r.m, "password");
  // Tokens from before the recovery stop working. This has to come before signIn, or the new token
  // would be dropped with them.
  forgetTokens(r.key);
  signIn(r.c, it->second, "logged_in");
}

void GameServer::State::logOut(Request const& r) {
  forgetTokens(r.me);
  signOut(r.c);
  sendTo(r.c, {{"t", "logged_out"}});
}

void GameServer::State::changePassword(Request const& r) {
  if (r.mine->password != text(r.m, "old")) return accountError(r.c, "wrong_credentials");
  r.mine->password = text(r.m, "new");
  // Every token of the account goes, this session's included, so the player is then given a new
  // one to resume with.
  forgetTokens(r.me);
  std::string const token = randomHex(16);
  tokens[token] = r.me;
  sendTo(r.c, {{"t", "password_changed"}, {"token", token}});
}

void GameServer::State::deleteAccount(Request const& r) {
  if (r.mine->password != text(r.m, "password")) return accountError(r.c, "wrong_credentials");
  forgetTokens(r.me);
  // Signing out comes before the erase, so the player leaves the table and the others hear of it
  // while the account still exists.
  signOut(r.c);
  accounts.erase(r.me);
  sendTo(r.c, {{"t", "account_deleted"}});
}

void GameServer::State::renameAccount(Request const& r) {
  Connection& c = r.c;
  // A taken key is allowed when it is the player's own, so a name can change its spelling and
  // still fold to the same key.
  if (r.name.empty() || (accounts.count(r.key) && r.key != r.me)) return accountError(c, "name_taken");
  std::string const old = c.account;
  // A copy, because r.mine points at the entry that is erased two lines on.
  Account a = *r.mine;
  a.name = r.name;
  accounts.erase(r.me);
  accounts[r.key] = a;
  // Tokens name their owner by folded name, so they move to the new key; otherwise resumeSession
  // would find no account for them.
  for (auto& [token, owner] : tokens)
    if (owner == r.me) owner = r.key;
  c.account = r.name;
  sendTo(c, {{"t", "renamed_self"}, {"name", r.name}});
  eachSignedIn([&](Connection& o) {
    if (&o != &c) sendTo(o, {{"t", "renamed"}, {"old", old}, {"name", r.name}});
  });
}

// The replies go out in a fixed order: the sign-in answer with its token, the casino, the privacy
// settings, then the tables unless holdTables keeps them back. The others hear "joined" last.
// c.account is set before the player list is built, so the list includes the newcomer.
void GameServer::State::signIn(Connection& c, Account const& a, char const* type, std::string const& recovery) {
  // One session per account: an older one is sent away.
  if (Connection* old = byName(a.name); old && old != &c) {
    sendTo(*old, {{"t", "kicked"}, {"reason", "elsewhere"}});
    old->closeWith(1000, "elsewhere");
    signOut(*old);
  }
  c.account = a.name;
  std::string const token = randomHex(16);
  tokens[token] = net::foldName(a.name);
  json reply = {{"t", type}, {"name", a.name}, {"login", a.name}, {"token", token}, {"admin", a.admin},
                {"ignored", json::array()}};
  if (!recovery.empty()) reply["recovery"] = recovery;
  sendTo(c, reply);
  json players = json::array();
  eachSignedIn([&](Connection& o) {
    players.push_back({{"name", o.account}, {"admin", accounts[net::foldName(o.account)].admin}});
  });
  sendTo(c, {{"t", "casino"}, {"players", players}, {"accounts", accounts.size()}, {"history", history}});
  json privacy = a.privacy;
  privacy["t"] = "privacy";
  sendTo(c, privacy);
  if (!holdTables) sendTo(c, tablesJson());
  eachSignedIn([&](Connection& o) {
    if (&o != &c) sendTo(o, {{"t", "joined"}, {"name", a.name}, {"admin", a.admin}});
  });
}

// Does nothing for a connection that is not signed in. The table is left while the account is
// still set; the account is then cleared before the others are told, so the leaver is not among
// those who get "left".
void GameServer::State::signOut(Connection& c) {
  if (c.account.empty()) return;
  leaveTable(c, false);
  std::string const name = c.account;
  c.account.clear();
  eachSignedIn([&](Connection& o) { sendTo(o, {{"t", "left"}, {"name", name}}); });
}

void GameServer::State::forgetTokens(std::string const& folded) {
  std::erase_if(tokens, [&](auto const& entry) { return entry.second == folded; });
}

}  // namespace orv::test
