#pragma once
// The lists a host shows beside the game (friends, messages, leaderboard,
// the voice panel, the radio stations played before), each read from the
// core in one go: the count first, since that call rebuilds the core's copy
// that the per-line calls read. The terminal host and the desktop shell
// both show them. Main thread only, like every orv_ call.

#include <array>
#include <string>
#include <vector>

#include "api/orv.h"

namespace orv::host {

struct FriendLine {
  int id = 0;        // the line's place in its section
  std::string name;  // the player it is about; empty for a notice of the core
  std::string text;
};

struct FriendAction {
  int index = 0;  // its place in the core's list for that player
  int kind = 0;   // 0 message, 1 request, 2 accept, 3 refuse, 4 cancel, 5 remove, 6 join, 7 invite
  std::string label;
};

struct MessageContact {
  std::string name;  // "" the casino chat, "#table" the table's chat, else a player
  std::string label;
};

struct MessageLine {
  int id = 0;
  int level = 0;  // 0 a notice of the view, 1 the player's own line, 2 someone else's
  std::string text;
};

struct LeaderboardGame {
  std::string id;
  std::string name;
};

struct RememberedStation {
  std::string url;
  std::string name;  // empty until the station named itself
};

// The leaderboard's modes and periods, in the order the views offer them.
inline constexpr std::array<char const*, 2> kLeaderboardModes{"online", "offline"};
inline constexpr std::array<char const*, 2> kLeaderboardPeriods{"week", "all"};

std::vector<std::string> friendSections(orv_handle* core);
std::vector<FriendLine> friendLines(orv_handle* core, int section);
std::vector<FriendAction> friendActions(orv_handle* core, std::string const& name);
// Where the action of this kind stands in the core's list for the player
// now (read again: it may have changed since it was shown); -1 when the
// player is no longer offered it.
int friendActionIndex(orv_handle* core, std::string const& name, int kind);

std::vector<MessageContact> contacts(orv_handle* core);
std::vector<MessageLine> messages(orv_handle* core, std::string const& name);

std::vector<LeaderboardGame> leaderboardGames(orv_handle* core);
std::vector<std::string> leaderboardLines(orv_handle* core, std::string const& mode, std::string const& game,
                                          std::string const& period);
// In the online mode, asks the game server for the board, or without a
// connection says the mode's name and that it is not connected; nothing
// in the other modes.
void requestLeaderboard(orv_handle* core, std::string const& mode, std::string const& game,
                        std::string const& period);

std::vector<std::string> voiceLines(orv_handle* core);

std::vector<RememberedStation> rememberedStations(orv_handle* core);

}  // namespace orv::host
