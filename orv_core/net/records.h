#pragma once
// The plain records the online client fills from the server's messages and
// hands to the screens. Value types; names are kept as the server sent
// them (but for the characters parseMessage makes inert) and compared only
// through foldName.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orv::net {

// A notification about the casino; `kind` 0..30 (joined, left, said, told,
// warned, muted, report received, table joined/parted/said, invited, invite
// sent, the seven friendship notices, requests pending, renamed, renamed
// self, away, back, table created, privacy, spectator, banned, host, stream,
// and the player's table closed while the connection was lost).
struct CasinoEvent {
  std::uint32_t kind = 0;
  std::string who;    // the player the event is about or who caused it
  std::string other;  // a second player name
  std::string text;   // message text, reason, game id or stream address
  std::int64_t number = 0;
  bool flag = false;
  bool mine = false;  // `who` is the signed-in player, where computed
  // The server's answer to the player's own request at the table (a bot
  // added or removed, a seat or the privacy changed).
  bool answersRequest = false;
};

// The answer to a request.
struct Reply {
  std::string kind;  // the message type
  std::string code;
  std::string recovery;
  std::string name;  // "name", then the strings of "names"
  std::string what;
  std::int64_t number = 0;  // "days", else "minutes", else "n"
};

struct RankingEntry {
  std::string name;
  std::int32_t total = 0;
};

struct Standing {
  std::string name;
  std::int32_t total = 0;
  std::int32_t roundScore = 0;
  bool alive = false;
};

// One game message of the current table.
struct GameEvent {
  std::string type;
  std::string player;
  std::vector<std::string> names;
  std::vector<RankingEntry> ranking;
  std::int32_t round = 0;
  std::int32_t requirement = 0;
  std::int32_t arrow = 0;
  std::int32_t points = 0;
  std::int32_t roundScore = 0;
  std::int32_t total = 0;
  double start = 0.0;
  std::int32_t direction = 1;
  bool flag = false;
  bool resumed = false;
  std::vector<Standing> standings;
  bool timeout = false;
  std::int32_t best = 0;
  std::int32_t week = 0;
  std::int32_t all = 0;
  // The whole message as read (null for archery's, read into the members
  // above): small, as every game message is (kMaxGameMessageBytes).
  nlohmann::json message;
  // The server's answer to the player's own move (see OnlineClient::movesSent).
  bool answersMove = false;
};

struct TableInfo {
  std::int32_t id = 0;
  std::string game;
  std::string host;
  std::vector<std::string> players;
  std::vector<std::string> spectators;
  std::int32_t max = 8;
  bool isPrivate = false;
  bool playing = false;
  std::string code;
  bool saved = false;
  std::int32_t round = 0;
  std::vector<std::string> waiting;
  nlohmann::json options;  // the game's options as the server sent them (an object), null when none
};

struct PlayerInfo {
  std::string name;
  bool admin = false;
};

struct AccountInfo {
  std::string name;
  bool online = false;
};

struct ChatLine {
  std::string from;
  std::string text;
  bool admin = false;  // casino chat lines only
};

struct ConversationInfo {
  std::string name;
  std::int64_t unread = 0;
};

// A line of the messages view: "" is the casino chat, "#table" the table's.
struct Contact {
  std::string name;
  std::int64_t unread = 0;
  bool online = false;
};

struct FriendInfo {
  std::string name;
  std::string where = "offline";
  std::int64_t daysAgo = -1;
  std::int32_t table = 0;
  std::string game;
  std::int32_t players = 0;
  std::int32_t max = 0;
  bool isPrivate = false;
};

struct Invitation {
  std::string from;
  std::string game;
  std::int32_t table = 0;
  bool pending = false;
};

struct SavedGameInfo {
  std::int64_t id = 0;
  std::string game;
  std::int32_t round = 1;
  std::vector<std::string> players;
  std::int64_t daysAgo = 0;
};

struct ReportInfo {
  std::string from;
  std::string name;
  std::string reason;
  std::int64_t daysAgo = 0;
};

struct LeaderboardRow {
  std::int64_t rank = 0;
  std::string name;
  std::int64_t score = 0;
};

struct Leaderboard {
  std::string game;
  std::string period;
  std::vector<LeaderboardRow> rows;
  bool hasMine = false;
  LeaderboardRow mine;
  bool loaded = false;
};

// Levels 0..3 of who may reach the account.
struct Privacy {
  std::int32_t messages = 1;
  std::int32_t invites = 1;
  std::int32_t joins = 1;
  std::int32_t presence = 2;
  std::int32_t tables = 2;
};

}  // namespace orv::net
