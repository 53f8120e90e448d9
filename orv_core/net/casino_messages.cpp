// The messages that keep the picture of the casino: the snapshot, players
// coming and going, the casino chat, the open tables, the table the player
// sits at with its chat and stream, table notices, renames, privacy and
// moderation notices.

#include <algorithm>
#include <limits>
#include <any>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "base/log.h"
#include "net/fold_name.h"
#include "net/kept_bytes.h"
#include "net/message_reader.h"
#include "net/online_client.h"
#include "net/read_ahead.h"

namespace orv::net {

using nlohmann::json;

namespace {

CasinoEvent event(std::uint32_t kind, std::string who, std::string other = {}, std::string text = {},
                  std::int64_t number = 0, bool flag = false) {
  CasinoEvent e;
  e.kind = kind;
  e.who = std::move(who);
  e.other = std::move(other);
  e.text = std::move(text);
  e.number = number;
  e.flag = flag;
  return e;
}

// A table object; the full form (the "table" message) also reads the
// spectators, the code and the options.
TableInfo readTable(json const& m, bool full) {
  TableInfo t;
  t.id = readI32(m, "id", 0, kCount);
  t.game = readName(m, "game");
  t.host = readName(m, "host");
  t.players = readNames(m, "players", kMaxTableSeats);
  if (full) t.spectators = readNames(m, "spectators");
  t.max = readI32(m, "max", 8, kSeats);
  t.isPrivate = readFlag(m, "private", false);
  t.playing = readFlag(m, "playing", false);
  if (full) t.code = readText(m, "code");
  t.saved = readFlag(m, "saved", false);
  t.round = readI32(m, "round", 0, kCount);
  t.waiting = readNames(m, "waiting", kMaxTableSeats);
  if (full) {
    // Kept as read: options as small as a game message, which a game's
    // own are.
    if (auto const* o = member(m, "options"); o && o->is_object()) {
      if (keptBytes(*o) > kMaxGameMessageBytes) throw MessageError("options of more than a game message's bytes");
      t.options = *o;
    }
  }
  return t;
}

// A table list read up to its bound in bytes, and how many tables past it
// were left unread.
struct TableList {
  std::vector<TableInfo> list;
  std::size_t left = 0;
};

TableList readTableList(json const& m) {
  TableList read;
  std::vector<TableInfo>& list = read.list;
  auto const* items = member(m, "items");
  std::size_t const count = items && items->is_array() ? std::min(items->size(), kMaxListItems) : 0;
  // Read up to the list's bound in bytes and no further: 5,000 tables of
  // 64 names each would cost reading what is cut anyway.
  std::size_t bytes = sizeof list;
  // Past either bound, in entries or in bytes, the rest is counted only:
  // the cut is told once, with all that was left out.
  auto const readOne = [&](json const& e) {
    if (read.left > 0 || list.size() == kMaxListItems) {
      ++read.left;
      return;
    }
    TableInfo t = readTable(asObject(e), false);
    std::size_t const n = net::keptBytes(t);
    if (bytes + n > kMaxListBytes) {
      read.left = 1;
      return;
    }
    // Room for as many tables like the first as the bound takes, not for
    // every table sent: a list cut at its bound is then not moved again.
    if (list.empty()) list.reserve(std::min(count, (kMaxListBytes - sizeof list) / n));
    bytes += n;
    list.push_back(std::move(t));
  };
  // Those the parse left out are told with the rest.
  read.left += walkList(m, "items", readOne, std::numeric_limits<std::size_t>::max(), false);
  if (read.left > 0) list.shrink_to_fit();
  return read;
}

void renameIn(std::string& name, std::string const& oldKey, std::string const& newName) {
  if (foldName(name) == oldKey) name = newName;
}

}  // namespace

namespace {

// A "table" message read into its record ahead of its handler, and the
// record it replaces, given back to be freed with the message.
struct TableRead {
  TableInfo table;
};

// The casino's snapshot read whole: its players, its chat, its count of
// accounts (kept unread, the client's own count being its fallback), and the
// cuts of its lists, noted when it is read ahead of its handler. Given back
// with the list it replaced, to be freed with the message.
struct CasinoRead {
  PlayerList players;
  std::deque<ChatLine> history;
  json accounts;
  ListCuts cuts;
};

// Notes the cuts in `read.cuts` when `note`, else logs them as they come.
void readCasino(json const& m, CasinoRead& read, bool note) {
  ListCuts* const cuts = note ? &read.cuts : nullptr;
  std::vector<PlayerInfo> snapshot = readList<PlayerInfo>(
      m, "players",
      [](json const& e) {
        json const& p = asObject(e);
        return PlayerInfo{readName(p, "name"), readFlag(p, "admin", false)};
      },
      PlayerList::kMaxPlayers, cuts);
  // Checked here, where it was always read, so that a bad count leaves
  // what follows unread.
  readI64(m, "accounts", 0, kCount);
  if (auto const* accounts = member(m, "accounts")) read.accounts = json{{"accounts", *accounts}};
  walkList(
      m, "history",
      [&](json const& e) {
        json const& line = asObject(e);
        read.history.push_back(
            ChatLine{readName(line, "from"), readLine(line, "text"), readFlag(line, "admin", false)});
      },
      kMaxListItems, true, cuts);
  keepLast(read.history, OnlineClient::kMaxCasinoChat);
  read.players.assign(std::move(snapshot));
  read.players.list();  // the shown order made here too
}

}  // namespace

Transport::Prepared prepareMessage(json const& m) {
  auto const* t = member(m, "t");
  if (!t || !t->is_string()) return {};
  // The table the player sits at, with up to thousands of spectators: read
  // here rather than in the frame that takes it.
  if (*t == "table") {
    TableRead read{readTable(m, true)};
    std::size_t const bytes = net::keptBytes(read.table);
    return {std::move(read), bytes, false};
  }
  if (*t == "friends" || *t == "all_players") return prepareFriends(m);
  if (*t == "casino") {
    CasinoRead read;
    readCasino(m, read, true);
    std::size_t const bytes = net::keptBytes(read.players) + net::keptBytes(read.history);
    return {std::move(read), bytes, true};
  }
  if (*t != "tables") return {};
  // A list past its bound in entries is cut where it is handled, and told.
  if (auto const* items = member(m, "items"); items && items->size() > kMaxListItems) return {};
  TableList read = readTableList(m);
  std::size_t const bytes = net::keptBytes(read.list);
  return {std::move(read), bytes, true};
}

bool OnlineClient::handleCasino(std::string const& type, json const& m) {
  if (type == "casino") {
    // Read whole first: a bad entry anywhere leaves the casino as it was.
    ReadAhead<CasinoRead> read(prepared_, [&](CasinoRead& r) { readCasino(m, r, false); });
    std::int64_t const newAccounts = readI64(read->accounts, "accounts", accounts, kCount);
    // What a change of the list cost stays counted across snapshots.
    read->players.comparisons += players.comparisons;
    std::swap(players, read->players);
    accounts = newAccounts;
    casinoChat.swap(read->history);
    revision += 1;
    if (replyHeld) {
      replyHeld = false;
      pushReply(std::move(heldReply));
      heldReply = Reply{};
    }
    return true;
  }
  if (type == "joined" || type == "left") {
    std::string const name = readName(m, "name");
    bool const isAdmin = type == "joined" ? readFlag(m, "admin", false) : false;
    bool const quiet = readFlag(m, "quiet", false);
    if (type == "joined") {
      if (!players.join(PlayerInfo{name, isAdmin}) && !playersCapped_) {
        playersCapped_ = true;
        log::write("online: more than " + std::to_string(PlayerList::kMaxPlayers) +
                   " players in the casino; newcomers past them are not listed");
      }
    } else {
      players.leave(name);
      if (players.size() < PlayerList::kMaxPlayers) playersCapped_ = false;
    }
    revision += 1;
    if (friendInfo(name)) friendsRefreshWanted = true;
    if (!quiet) pushEvent(event(type == "joined" ? 0 : 1, name));
    return true;
  }
  if (type == "said") {
    ChatLine line{readName(m, "from"), readLine(m, "text"), readFlag(m, "admin", false)};
    casinoChat.push_back(line);
    while (casinoChat.size() > kMaxCasinoChat) casinoChat.pop_front();
    revision += 1;
    CasinoEvent e = event(2, line.from, {}, line.text, 0, line.admin);
    e.mine = mineName(e.who);
    pushEvent(std::move(e));
    return true;
  }
  return false;
}

void OnlineClient::handleTableMessage(json const& m) {
  // Built aside and assigned only once the whole message was read, so a bad
  // member leaves the table as it was; read by the transport's reading
  // thread when it reads ahead.
  TableRead* ahead = prepared_ ? std::any_cast<TableRead>(prepared_) : nullptr;
  TableInfo next = ahead ? std::move(ahead->table) : readTable(m, true);
  bool const entering = !atTable || table.id != next.id;
  std::optional<CasinoEvent> streamEvent;
  std::vector<ChatLine> chat;
  if (entering) {
    if (auto const* s = member(m, "stream"); s && s->is_object()) {
      streamEvent = event(29, readName(*s, "by"), {}, readText(*s, "url"));
    }
    walkList(m, "chat", [&](json const& e) {
      json const& line = asObject(e);
      chat.push_back(ChatLine{readName(line, "from"), readLine(line, "text"), false});
    });
  }
  std::swap(table, next);
  // The table it replaces goes back with the message, freed off the core
  // thread too.
  if (ahead) ahead->table = std::move(next);
  atTable = true;
  tableAtLoss = 0;
  revision += 1;
  if (!entering) return;
  if (streamEvent) {
    tableStream = streamEvent->text;
    pushEvent(std::move(*streamEvent));
  }
  keepLast(chat, kMaxTableChat);
  tableChat = std::move(chat);
  dropGameEvents();
  replyAwaited = false;
  Reply reply;
  reply.kind = "table";
  pushReply(std::move(reply));
}

bool OnlineClient::handleTable(std::string const& type, json const& m) {
  if (type == "tables") {
    // Read ahead by the transport's reading thread when it reads ahead.
    TableList* ahead = prepared_ ? std::any_cast<TableList>(prepared_) : nullptr;
    TableList read = ahead ? std::move(*ahead) : readTableList(m);
    if (read.left > 0) noteListCut("items", read.list.size(), read.left);
    friendsRefreshWanted = friendsRefreshWanted || !friends.empty();
    tables.swap(read.list);
    tablesLoaded = true;
    // The list it replaces goes back with the message, freed off the core
    // thread too.
    if (ahead) ahead->list = std::move(read.list);
    revision += 1;
    // Back after a lost connection: a table that is no longer listed closed
    // meanwhile, and the player is told so.
    if (tableAtLoss != 0 && loggedIn && !atTable) {
      std::int32_t const lost = std::exchange(tableAtLoss, 0);
      if (std::none_of(tables.begin(), tables.end(), [&](TableInfo const& t) { return t.id == lost; }))
        pushEvent(event(30, {}, {}, table.game));
    }
    return true;
  }
  if (type == "table") {
    handleTableMessage(m);
    return true;
  }
  if (type == "table_left") {
    atTable = false;
    turnPlayer.clear();
    archeryLine.clear();
    tableChat.clear();
    tableChat.shrink_to_fit();
    dropGameEvents();
    tableStream.clear();
    replyAwaited = false;
    revision += 1;
    Reply reply;
    reply.kind = "table_left";
    pushReply(std::move(reply));
    return true;
  }
  if (type == "privacy") {
    auto level = [&](char const* key, std::int32_t current) {
      return std::clamp<std::int32_t>(readI32(m, key, current), 0, 3);
    };
    Privacy p;
    p.messages = level("messages", privacy.messages);
    p.invites = level("invites", privacy.invites);
    p.joins = level("joins", privacy.joins);
    p.presence = level("presence", privacy.presence);
    p.tables = level("tables", privacy.tables);
    privacy = p;
    privacyLoaded = true;
    privacySent.reset();
    revision += 1;
    return true;
  }
  if (type == "table_stream" || type == "table_stream_stop") {
    bool const stop = type == "table_stream_stop";
    std::string const by = readName(m, "by");
    std::string const url = stop ? tableStream : readText(m, "url");
    CasinoEvent e = event(29, by, {}, url, stop ? 1 : 0);
    e.mine = mineName(by);
    tableStream = stop ? std::string() : url;
    pushEvent(std::move(e));
    return true;
  }
  if (type == "table_host") {
    CasinoEvent e = event(28, readName(m, "name"));
    e.mine = mineName(e.who);
    pushEvent(std::move(e));
    return true;
  }
  if (type == "table_spectator" || type == "table_banned") {
    bool const banned = type == "table_banned";
    std::string const who = readName(m, banned ? "by" : "name");
    CasinoEvent e = event(banned ? 27 : 26, who, {}, {}, readFlag(m, "spectator", false) ? 1 : 0,
                          readFlag(m, "next", false));
    e.mine = mineName(who);
    pushEvent(std::move(e));
    return true;
  }
  if (type == "table_privacy") {
    pushEvent(event(25, readName(m, "name"), {}, {}, readFlag(m, "private", false) ? 1 : 0));
    return true;
  }
  if (type == "table_created") {
    pushEvent(event(24, readName(m, "name"), {}, readName(m, "game")));
    return true;
  }
  if (type == "table_away" || type == "table_back") {
    pushEvent(event(type == "table_away" ? 22 : 23, readName(m, "name"), {}, {}, readI64(m, "seconds", 0, kCount)));
    return true;
  }
  if (type == "table_joined" || type == "table_parted" || type == "table_said") {
    bool const said = type == "table_said";
    std::string const who = readName(m, said ? "from" : "name");
    std::string const text = readLine(m, "text");
    std::int64_t const spectator = readFlag(m, "spectator", false) ? 1 : 0;
    bool const flag = type == "table_joined" ? readFlag(m, "admin", false) : false;
    CasinoEvent e = event(type == "table_joined" ? 7 : (said ? 9 : 8), who, {}, text, spectator, flag);
    e.mine = mineName(who);
    if (said) {
      tableChat.push_back(ChatLine{who, text, false});
      // Down to the cap at once: a long chat loaded with the table is not
      // shifted line by line for every new one.
      keepLast(tableChat, kMaxTableChat);
      revision += 1;
    }
    pushEvent(std::move(e));
    return true;
  }
  if (type == "renamed_self") {
    ownName = readName(m, "name", ownName);
    if (!token.empty() && remember) saveSession();
    pushEvent(event(21, ownName));
    revision += 1;
    return true;
  }
  if (type == "renamed") {
    handleRenamed(m);
    return true;
  }
  return false;
}

void OnlineClient::handleRenamed(json const& m) {
  std::string const oldName = readName(m, "old");
  std::string const newName = readName(m, "name");
  std::string const oldKey = foldName(oldName);
  std::string const newKey = foldName(newName);
  players.rename(oldKey, newName);
  for (auto& f : friends) renameIn(f.name, oldKey, newName);
  for (auto& n : incoming) renameIn(n, oldKey, newName);
  for (auto& n : outgoing) renameIn(n, oldKey, newName);
  for (auto& a : allPlayers) renameIn(a.name, oldKey, newName);
  for (auto& c : conversationList) renameIn(c.name, oldKey, newName);
  // A rename in letter case only keeps its conversation where it is.
  if (oldKey != newKey) {
    if (auto it = conversations.find(oldKey); it != conversations.end()) {
      std::vector<ChatLine>& taken = conversations[newKey];
      conversationBytes_ -= linesBytes(taken);
      taken = std::move(it->second);
      conversations.erase(oldKey);
    }
  }
  pushEvent(event(20, newName, oldName));
  transport.send(json::object({{"t", "conversations"}}).dump());
  revision += 1;
}

bool OnlineClient::handleNotice(std::string const& type, json const& m) {
  if (type == "warned" || type == "muted") {
    pushEvent(event(type == "warned" ? 4 : 5, readName(m, "by"), readName(m, "name"), readLine(m, "text"),
                    readI64(m, "minutes", 0, kCount)));
    return true;
  }
  if (type == "report_received") {
    pushEvent(
        event(6, readName(m, "from"), readName(m, "name"), readLine(m, "reason"), readI64(m, "minutes", 0, kCount)));
    return true;
  }
  return false;
}

}  // namespace orv::net
