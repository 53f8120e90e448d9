// Tables: making one (new, or from a saved game), joining and leaving it,
// the saved games, and the tables' state as their people and the casino's
// list see it.

#include <algorithm>

#include "support/server/server_state.h"

namespace orv::test {

// A private table gets three random bytes as its code, written as six hex digits.
void GameServer::State::createTable(Request const& r) {
  Table t = newTable(r.c, text(r.m, "game"));
  t.max = static_cast<int>(number(r.m, "max", 8));
  t.isPrivate = r.m.value("private", false);
  t.code = t.isPrivate ? randomHex(3) : "";
  openTable(r.c, t);
}

void GameServer::State::joinTable(Request const& r) {
  Connection& c = r.c;
  // A missing id reads as 0, which no table has since numbering starts at 1.
  auto it = tables.find(static_cast<int>(number(r.m, "id")));
  if (it == tables.end()) return accountError(c, "table_not_found");
  Table& t = it->second;
  // An invitation opens a private table without its code.
  bool const invited = invitations.count({t.id, r.me}) != 0;
  if (t.isPrivate && text(r.m, "code") != t.code && !invited) return accountError(c, "wrong_code");
  // The checks come first, so a refused join costs no seat elsewhere. Leaving may close the old
  // table, but erasing another entry of a std::map leaves the reference t valid.
  if (c.table && c.table != t.id) leaveTable(c, false);
  // A full table still admits the newcomer, as an onlooker: with a limit of 4 and 4 players, the
  // fifth watches.
  bool const watching = static_cast<int>(t.players.size()) >= t.max;
  json const notice = {{"t", "table_joined"}, {"name", c.account}, {"spectator", watching}, {"admin", r.mine->admin}};
  // The newcomer's connection is not at the table yet, so the notice reaches the others alone; the
  // newcomer gets the table's state from showTable.
  atTable(t.id, [&](Connection& o) { sendTo(o, notice); });
  c.table = t.id;
  (watching ? t.spectators : t.players).push_back(c.account);
  showTable(t.id);
}

void GameServer::State::leaveOwnTable(Request const& r) { leaveTable(r.c, true); }

void GameServer::State::listSavedGames(Request const& r) {
  sendTo(r.c, {{"t", "saved_games"}, {"items", savedGames[r.me]}});
}

void GameServer::State::deleteSaved(Request const& r) {
  // When nothing matches, takeSaved has already sent the error.
  if (takeSaved(r)) sendTo(r.c, {{"t", "saved_deleted"}});
}

// A saved game opens as a new table that waits for the game's other
// players.
void GameServer::State::openSaved(Request const& r) {
  // Opening a game uses it up: it leaves the saved list here.
  std::optional<json> const game = takeSaved(r);
  if (!game) return;
  Table t = newTable(r.c, text(*game, "game"));
  t.saved = true;
  t.round = static_cast<int>(number(*game, "round", 1));
  // The sender is already seated and is left out of the waiting list: Ann opening a game of Ann,
  // Bo and Cy waits for Bo and Cy.
  for (auto const& p : game->value("players", json::array()))
    if (p.is_string() && net::foldName(p.get<std::string>()) != r.me) t.waiting.push_back(p.get<std::string>());
  openTable(r.c, t);
}

std::optional<nlohmann::json> GameServer::State::takeSaved(Request const& r) {
  // An account without saved games gets a null value here, which iterates as empty and so ends in
  // "game_not_found".
  json& mySaved = savedGames[r.me];
  auto const it = std::find_if(mySaved.begin(), mySaved.end(),
                               [&](json const& g) { return number(g, "id") == number(r.m, "id"); });
  if (it == mySaved.end()) {
    accountError(r.c, "game_not_found");
    return std::nullopt;
  }
  json game = *it;
  mySaved.erase(it);
  return game;
}

// The old table is left without a "table_left" answer, since the new table's state follows. Until
// openTable stores the result, no lookup by id finds it.
GameServer::State::Table GameServer::State::newTable(Connection& c, std::string const& game) {
  if (c.table) leaveTable(c, false);
  Table t;
  t.id = nextTable++;
  t.game = game;
  t.host = c.account;
  t.players = {c.account};
  return t;
}

void GameServer::State::openTable(Connection& c, Table const& t) {
  tables[t.id] = t;
  // Set before showTable, or the host would miss the table's first state.
  c.table = t.id;
  showTable(t.id);
}

// The connection must still carry its account name, which finds the seat and fills the notice.
void GameServer::State::leaveTable(Connection& c, bool answer) {
  auto it = tables.find(c.table);
  // Cleared first, so none of the table's messages below reach the one leaving.
  c.table = 0;
  if (answer) sendTo(c, {{"t", "table_left"}});
  if (it == tables.end()) return;
  Table& t = it->second;
  // The game is told while the leaver is still among the players, so it can still see the full
  // seating.
  if (t.play) tellLeft(t, c.account);
  std::string const key = net::foldName(c.account);
  auto const same = [&](std::string const& n) { return net::foldName(n) == key; };
  bool const watched = std::erase_if(t.spectators, same) != 0;
  std::erase_if(t.players, same);
  json const notice = {{"t", "table_parted"}, {"name", c.account}, {"spectator", watched}};
  atTable(t.id, [&](Connection& o) { sendTo(o, notice); });
  // A table of bots alone is closed with its last person.
  if (std::all_of(t.players.begin(), t.players.end(), isTableBot) && t.spectators.empty()) {
    // The reference t is dead after this erase; only the list of tables is sent from here on.
    tables.erase(it);
  } else {
    if (same(t.host)) {
      auto const person = std::find_if_not(t.players.begin(), t.players.end(), isTableBot);
      // The role goes to the first person in seat order, so with "Bot 1" and Bo left, Bo hosts. If
      // only bots are seated there is an onlooker to take it, because otherwise the table would
      // have closed above.
      t.host = person != t.players.end() ? *person : t.spectators.front();
    }
    sendTable(t.id);
  }
  broadcastTables();
}

nlohmann::json GameServer::State::tableJson(Table const& t, bool full) const {
  json j = {{"id", t.id}, {"game", t.game}, {"host", t.host}, {"players", t.players},
            {"max", t.max}, {"private", t.isPrivate}, {"playing", t.playing}};
  if (t.saved) {
    j["saved"] = true;
    j["round"] = t.round;
    j["waiting"] = t.waiting;
  }
  // The code belongs to the full form, sent to the table's people; the casino's list shows that a
  // table is private but not its code.
  if (full) {
    j["t"] = "table";
    j["spectators"] = t.spectators;
    j["code"] = t.code;
    if (!t.stream.empty()) j["stream"] = {{"by", t.streamBy}, {"url", t.stream}};
    if (!t.options.empty()) j["options"] = t.options;
  }
  return j;
}

nlohmann::json GameServer::State::tablesJson() const {
  json items = json::array();
  for (auto const& [id, t] : tables) items.push_back(tableJson(t, false));
  return {{"t", "tables"}, {"items", items}};
}

void GameServer::State::broadcastTables() {
  json const list = tablesJson();
  eachSignedIn([&](Connection& c) { sendTo(c, list); });
}

void GameServer::State::sendTable(int id) {
  auto it = tables.find(id);
  if (it == tables.end()) return;
  json const j = tableJson(it->second, true);
  atTable(id, [&](Connection& c) { sendTo(c, j); });
}

void GameServer::State::showTable(int id) {
  sendTable(id);
  broadcastTables();
}

// The change must already be made when this is called: the notice goes out first, then the state
// that reflects it.
void GameServer::State::tellSeats(int id, json const& notice) {
  atTable(id, [&](Connection& o) { sendTo(o, notice); });
  showTable(id);
}

}  // namespace orv::test
