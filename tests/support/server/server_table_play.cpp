// At a table: its chat, the start of its game, its privacy, invitations,
// bots, the host's options, seats and onlookers, the host's bans, the
// shared station, and everything else handed to the table's game.

#include <algorithm>

#include "support/server/server_state.h"

namespace orv::test {

// How a table's game reaches the table's people.
struct GameServer::State::TableDoor final : TableGame::Table {
  // The door keeps the table's id and looks the table up on each use, so a closed table gives no
  // players and no options instead of a dangling reference.
  TableDoor(State& s, int id) : s(s), id(id) {}

  std::vector<std::string> players() const override {
    auto it = s.tables.find(id);
    return it != s.tables.end() ? it->second.players : std::vector<std::string>{};
  }
  void toAll(json const& message) override {
    s.atTable(id, [&](Connection& c) { s.sendTo(c, message); });
  }
  // Nothing is sent unless the named player is connected and still at this table.
  void to(std::string const& name, json const& message) override {
    if (Connection* c = s.byName(name); c && c->table == id) s.sendTo(*c, message);
  }
  json options() const override {
    auto it = s.tables.find(id);
    return it != s.tables.end() ? it->second.options : json::object();
  }

  State& s;
  int const id;
};

void GameServer::State::tableSay(Request const& r) {
  json const line = {{"t", "table_said"}, {"from", r.c.account}, {"text", text(r.m, "text")}, {"spectator", false}};
  atTable(r.table->id, [&](Connection& o) { sendTo(o, line); });
}

// The table is shown as playing before the game starts, so its people get that state ahead of the
// game's first messages. Without a maker for the game, the table is still marked as playing but
// has no game object. A game may be over as soon as it starts, hence the afterGame check.
void GameServer::State::startTable(Request const& r) {
  Table& t = *r.table;
  t.playing = true;
  sendTable(t.id);
  if (auto maker = games.find(t.game); maker != games.end() && (t.play = maker->second())) {
    TableDoor door(*this, t.id);
    t.play->start(door);
    afterGame(t);
  }
}

void GameServer::State::setTablePrivate(Request const& r) {
  r.table->isPrivate = r.m.value("private", false);
  sendTable(r.table->id);
}

// The invitation is recorded by folded name whether or not the player is online, and joinTable
// accepts it in place of the code. Inviting twice changes nothing in the set.
void GameServer::State::invite(Request const& r) {
  Table const& t = *r.table;
  invitations.insert({t.id, r.key});
  if (Connection* o = byName(r.name))
    sendTo(*o, {{"t", "invited"}, {"from", r.c.account}, {"game", t.game}, {"table", t.id}});
  sendTo(r.c, {{"t", "invite_sent"}, {"name", r.name}, {"game", t.game}});
}

// Bots take seats like people, so they count towards the table's limit; onlookers do not.
void GameServer::State::addBot(Request const& r) {
  Table& t = *r.table;
  if (!hosts(r)) return accountError(r.c, "not_host");
  if (noBots.count(t.game)) return accountError(r.c, "no_bots_here");
  if (static_cast<int>(t.players.size()) >= t.max) return accountError(r.c, "table_full");
  // The lowest free number is used: with "Bot 1" and "Bot 3" seated, the next is "Bot 2".
  int n = 1;
  while (std::count(t.players.begin(), t.players.end(), "Bot " + std::to_string(n))) ++n;
  t.players.push_back("Bot " + std::to_string(n));
  tellSeats(t.id, {{"t", "table_joined"}, {"name", t.players.back()}, {"spectator", false}});
}

void GameServer::State::removeBot(Request const& r) {
  Table& t = *r.table;
  if (!hosts(r)) return accountError(r.c, "not_host");
  // Searching from the back removes the bot seated last.
  auto const bot = std::find_if(t.players.rbegin(), t.players.rend(), isTableBot);
  if (bot == t.players.rend()) return accountError(r.c, "no_bot");
  // The notice copies the name now, because the erase below invalidates the iterator.
  json const notice = {{"t", "table_parted"}, {"name", *bot}, {"spectator", false}};
  // A reverse iterator's base lies one past its element, so it is advanced first. With Ann, "Bot
  // 1" and Bo seated, the base of the bot's iterator is index 2 and that of the next one is 1, the
  // bot itself.
  t.players.erase(std::next(bot).base());
  tellSeats(t.id, notice);
}

// The host's options of the game ("<game>_options"), kept for its next
// start and told to everybody at the table; once the game plays they are
// the game's own.
void GameServer::State::setGameOptions(Request const& r) {
  // New options are merged key by key: {"a": 1} followed by {"b": 2} leaves both. Without an
  // options object the stored ones stay and are sent again.
  Table& t = *r.table;
  if (!hosts(r)) return accountError(r.c, "not_host");
  if (auto const o = r.m.find("options"); o != r.m.end() && o->is_object())
    for (auto const& [key, value] : o->items()) t.options[key] = value;
  json const notice = {{"t", r.type}, {"options", t.options}};
  atTable(t.id, [&](Connection& o) { sendTo(o, notice); });
  sendTable(t.id);
}

void GameServer::State::toggleSpectator(Request const& r) {
  Table& t = *r.table;
  Connection& c = r.c;
  auto const same = [&](std::string const& p) { return net::foldName(p) == r.me; };
  bool watching = false;
  // The number erased tells whether the sender held a seat. Giving one up needs no room, while
  // taking one needs a free place among the players; a refusal leaves the sender watching.
  if (std::erase_if(t.players, same)) {
    t.spectators.push_back(c.account);
    watching = true;
  } else if (static_cast<int>(t.players.size()) < t.max) {
    std::erase_if(t.spectators, same);
    t.players.push_back(c.account);
  } else {
    return accountError(c, "table_full");
  }
  tellSeats(t.id, {{"t", "table_spectator"}, {"name", c.account}, {"spectator", watching}});
}

// The target must be connected, at this same table and not the sender. An admin may do this
// without being the host, even to the host, whose role leaveTable then passes on.
void GameServer::State::banFromTable(Request const& r) {
  if (!hosts(r) && !r.mine->admin) return accountError(r.c, "not_host");
  Connection* target = byName(r.name);
  if (!target || target->table != r.table->id || target == &r.c) return accountError(r.c, "not_seated");
  // Sent before leaveTable, so the player learns the reason ahead of "table_left".
  sendTo(*target, {{"t", "table_banned"}, {"by", r.c.account}});
  leaveTable(*target, true);
}

// "table_stream" shares a station with the table, "table_stream_stop"
// ends it.
void GameServer::State::shareStream(Request const& r) {
  Table& t = *r.table;
  if (!hosts(r) && !r.mine->admin) return accountError(r.c, "stream_refused");
  json notice = {{"t", r.type}, {"by", r.c.account}};
  if (r.type == "table_stream") notice["url"] = text(r.m, "url");
  // An empty address means no station, and tableJson then leaves the stream out of the table's
  // state.
  t.stream = r.type == "table_stream" ? text(r.m, "url") : std::string();
  t.streamBy = r.c.account;
  atTable(t.id, [&](Connection& o) { sendTo(o, notice); });
}

// The games' own messages go to the table's game, if it plays one, or are
// left to the test's responders.
void GameServer::State::passToGame(Request const& r) { toGame(r.table->id, r.c.account, r.m); }

void GameServer::State::toGame(int table, std::string const& from, json const& message) {
  auto const found = tables.find(table);
  if (found == tables.end()) return;
  Table& t = found->second;
  // This copy of the shared pointer keeps the game alive for the whole call, whatever happens to
  // the table's own pointer.
  if (auto play = t.play) {
    TableDoor door(*this, t.id);
    play->message(door, from, message);
    afterGame(t);
  }
}

// The table must have a game; leaveTable checks that first. Unlike afterGame, this sends no table
// state when the game ends, since leaveTable does so once the seat is cleared.
void GameServer::State::tellLeft(Table& t, std::string const& name) {
  auto play = t.play;
  TableDoor door(*this, t.id);
  play->left(door, name);
  if (play->finished()) t.playing = false;
}

void GameServer::State::afterGame(Table& t) {
  // Checking that the table is still playing makes the end count once: a message to a game already
  // finished does not show the table again.
  if (!t.playing || !t.play || !t.play->finished()) return;
  t.playing = false;
  showTable(t.id);
}

}  // namespace orv::test
