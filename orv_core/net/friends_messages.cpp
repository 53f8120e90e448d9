// Friends, the list of all accounts, invitations, leaderboards, the options
// of the table's game, and the game messages queued for the games' screens.

#include <algorithm>

#include "net/archery_event.h"
#include "net/kept_bytes.h"
#include "net/message_reader.h"
#include "net/online_client.h"
#include "net/read_ahead.h"

namespace orv::net {

using nlohmann::json;

namespace {

bool startsWith(std::string const& text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// Serves both the rows of the board and the player's own row. The score, unlike the rank, is not
// held to the range of kCount.
LeaderboardRow readRow(json const& row) {
  return LeaderboardRow{readI64(row, "rank", 0, kCount), readName(row, "name"), readI64(row, "score", 0)};
}

// A "friends" message read whole, and the cuts of its lists, noted when it
// is read ahead of its handler; given back with the lists it replaced, to be
// freed with the message off the core thread.
struct FriendsRead {
  std::vector<FriendInfo> friends;
  std::vector<std::string> incoming;
  std::vector<std::string> outgoing;
  ListCuts cuts;
};

// Notes the cuts in `read.cuts` when `note`, else logs them as they come.
void readFriends(json const& m, FriendsRead& read, bool note) {
  ListCuts* const cuts = note ? &read.cuts : nullptr;
  read.friends = readList<FriendInfo>(
      m, "items",
      [](json const& e) {
        json const& item = asObject(e);
        FriendInfo f;
        f.name = readName(item, "name");
        f.where = readName(item, "where", "offline");
        // Missing days become -1, which stays distinct from a real count of 0.
        f.daysAgo = readI64(item, "days_ago", -1, kDaysAgo);
        f.table = readI32(item, "table", 0, kCount);
        f.game = readName(item, "game");
        f.players = readI32(item, "players", 0, kSeatsOrNone);
        f.max = readI32(item, "max", 0, kSeatsOrNone);
        f.isPrivate = readFlag(item, "private", false);
        return f;
      },
      kMaxListItems, cuts);
  read.incoming = readNames(m, "incoming", kMaxListItems, cuts);
  read.outgoing = readNames(m, "outgoing", kMaxListItems, cuts);
  // The reads above bound each list in entries, this bounds it in bytes. The bound is per list, so
  // the three together may hold three times kMaxListBytes, 6 MiB.
  keepWithin(read.friends, "items", cuts);
  keepWithin(read.incoming, "incoming", cuts);
  keepWithin(read.outgoing, "outgoing", cuts);
}

// An "all_players" message read whole, as a "friends" message is.
struct AccountsRead {
  std::vector<AccountInfo> list;
  std::int64_t count = 0;
  ListCuts cuts;
};

void readAccounts(json const& m, AccountsRead& read, bool note) {
  ListCuts* const cuts = note ? &read.cuts : nullptr;
  read.list = readList<AccountInfo>(
      m, "items",
      [](json const& e) {
        json const& item = asObject(e);
        return AccountInfo{readName(item, "name"), readFlag(item, "online", false)};
      },
      kMaxListItems, cuts);
  // Read before the cut in bytes: without an "accounts" member, 5 entries of which 2 are then cut
  // still count as 5.
  read.count = readI64(m, "accounts", static_cast<std::int64_t>(read.list.size()), kCount);
  keepWithin(read.list, "items", cuts);
}

}  // namespace

// Works on the message alone and touches no client state. The record made for each type must be
// the one handleFriends() asks for under that type; whatever is not "all_players" is read as
// "friends".
Transport::Prepared prepareFriends(json const& m) {
  if (auto const* t = member(m, "t"); t && *t == "all_players") {
    AccountsRead read;
    readAccounts(m, read, true);
    // Measured first, because the braces below move the record out before they would reach a later
    // count.
    std::size_t const bytes = keptBytes(read.list);
    return {std::move(read), bytes, true};
  }
  FriendsRead read;
  readFriends(m, read, true);
  std::size_t const bytes = keptBytes(read.friends) + keptBytes(read.incoming) + keptBytes(read.outgoing);
  return {std::move(read), bytes, true};
}

bool OnlineClient::handleFriends(std::string const& type, json const& m) {
  if (type == "friends") {
    // The new lists are built first: a bad element replaces nothing.
    ReadAhead<FriendsRead> read(prepared_, [&](FriendsRead& r) { readFriends(m, r, false); });
    // A swap, not a move: the old lists leave in the record and are freed with it rather than
    // here.
    friends.swap(read->friends);
    incoming.swap(read->incoming);
    outgoing.swap(read->outgoing);
    friendsLoaded = true;
    // The flag is set even when no request waits, so while it stands a later "friends" message
    // does not raise this event. The count is taken after the swap, from the new list.
    if (!requestsAnnounced) {
      requestsAnnounced = true;
      if (!incoming.empty()) {
        CasinoEvent e;
        e.kind = 19;
        e.number = static_cast<std::int64_t>(incoming.size());
        pushEvent(std::move(e));
      }
    }
    revision += 1;
    return true;
  }
  if (type == "all_players") {
    ReadAhead<AccountsRead> read(prepared_, [&](AccountsRead& r) { readAccounts(m, r, false); });
    allPlayers.swap(read->list);
    allPlayersLoaded = true;
    accounts = read->count;
    revision += 1;
    return true;
  }
  // The order here fixes the event kinds: index 0 gives 12 and index 6 gives 18, so a name put in
  // the middle would shift those after it. The notices only raise events; the lists change when a
  // "friends" message comes.
  static constexpr std::string_view notices[] = {"friend_requested", "friend_accepted",  "friend_request_sent",
                                                 "friend_added",     "friend_refused",   "friend_cancelled",
                                                 "friend_removed"};
  for (std::uint32_t i = 0; i < std::size(notices); ++i) {
    if (type != notices[i]) continue;
    CasinoEvent e;
    e.kind = 12 + i;
    // Only "friend_requested" names the other player under "from".
    e.who = readName(m, i == 0 ? "from" : "name");
    pushEvent(std::move(e));
    return true;
  }
  return false;
}

bool OnlineClient::handleGame(std::string const& type, json const& m) {
  if (type == "invited") {
    // Read whole before anything is stored, so a bad member leaves the earlier invitation in
    // place.
    Invitation next{readName(m, "from"), readName(m, "game"), readI32(m, "table", 0, kCount), true};
    CasinoEvent e;
    e.kind = 10;
    e.who = next.from;
    e.text = next.game;
    // Moved only after the event has copied its names from it.
    invitation = std::move(next);
    pushEvent(std::move(e));
    return true;
  }
  if (type == "invite_sent") {
    CasinoEvent e;
    e.kind = 11;
    e.who = readName(m, "name");
    e.text = readName(m, "game");
    pushEvent(std::move(e));
    return true;
  }
  if (type == "leaderboard") {
    Leaderboard board;
    board.game = readName(m, "game");
    board.period = readName(m, "period");
    walkList(m, "items", [&](json const& e) { board.rows.push_back(readRow(asObject(e))); });
    // A "mine" that is absent, null or otherwise no object is not an error: the board is then kept
    // without an own row.
    if (auto const* mine = member(m, "mine"); mine && mine->is_object()) {
      board.hasMine = true;
      board.mine = readRow(*mine);
    }
    board.loaded = true;
    // Only the board for the game and period now selected is taken. An answer to an earlier choice
    // is dropped, yet still reported as handled.
    if (board.game == leaderboard.game && board.period == leaderboard.period) {
      leaderboard = std::move(board);
      revision += 1;
    }
    return true;
  }
  // Must stay ahead of the prefix tests below: "poker_options" also starts with "poker_" and would
  // be queued as a game event.
  if (type == "poker_options" || type == "president_options" || type == "hangman_options" ||
      type == "bj_options") {
    // Options that are no object leave the old ones standing.
    if (auto const* o = member(m, "options"); o && o->is_object()) table.options = *o;
    revision += 1;
    return true;
  }

  if (startsWith(type, "poker_") || startsWith(type, "president_") || startsWith(type, "hangman_")) {
    GameEvent e;
    e.type = type;
    // Who the message is about, its own member or its event's: only to
    // match the answer to the player's move, so a member of the wrong kind
    // is left for the game to refuse.
    auto const named = [](nlohmann::json const* from) {
      auto const* player = from && from->is_object() ? member(*from, "player") : nullptr;
      return player && player->is_string() ? player->get<std::string>() : std::string();
    };
    e.player = named(&m);
    // For {"e": {"player": "Ann"}} the first look finds nothing and this one gives "Ann". With
    // neither, the name stays empty.
    if (e.player.empty()) e.player = named(member(m, "e"));
    // A copy of the whole message, since the event waits in a queue and must not depend on `m`.
    e.message = m;
    // A view alone marks the table as playing, so no separate start message is needed for these
    // games.
    if (type == "poker_view" || type == "president_view" || type == "hangman_view") table.playing = true;
    if (type == "poker_end" || type == "president_end" || type == "hangman_end") {
      table.playing = false;
      turnPlayer.clear();
    }
    pushGameEvent(std::move(e));
    revision += 1;
    return true;
  }
  if (startsWith(type, "bj_")) {
    GameEvent e;
    e.type = type;
    // Stricter than the branch above: readName() throws on a member of the wrong kind, and does so
    // before any state is changed.
    e.player = readName(m, "player");
    e.message = m;
    if (type == "bj_round" || type == "bj_deal" || type == "bj_state") table.playing = true;
    if (type == "bj_end") {
      table.playing = false;
      turnPlayer.clear();
    }
    // Taken before the event is moved into the queue. A "bj_turn" without a player clears the
    // turn.
    if (type == "bj_turn") turnPlayer = e.player;
    pushGameEvent(std::move(e));
    revision += 1;
    return true;
  }
  if (startsWith(type, "archery_")) {
    // This game's messages are turned into an event's own fields, and the names, player and arrow
    // used below come from those.
    GameEvent e = archeryEvent(type, m);
    if (type == "archery_start") {
      table.playing = true;
      // The names from the start are held until the game ends or is saved.
      archeryLine = e.names;
    }
    // A saved game stops here just as a finished one does, so no turn or line-up outlives it.
    if (type == "archery_end" || type == "archery_saved") {
      table.playing = false;
      turnPlayer.clear();
      archeryLine.clear();
    }
    if (type == "archery_turn") {
      turnPlayer = e.player;
      turnArrow = e.arrow;
    }
    pushGameEvent(std::move(e));
    return true;
  }
  // False tells the caller that the type belongs to none of the branches above.
  return false;
}

}  // namespace orv::net
