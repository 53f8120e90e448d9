#pragma once
// The texts of the host's leaderboard view: its games, the names of modes
// and periods, the server's board and the board of the scores stored on this
// computer. Places of a finished game are in frame/offline_leaderboard.h.

#include <string>
#include <vector>

namespace orv {
struct Lang;
struct Storage;
namespace net {
class OnlineClient;
}
}  // namespace orv

namespace orv::leaderboard {

struct GameEntry {
  char const* id;
  char const* nameKey;
};

// Archery at its three levels, blackjack, hangman.
std::vector<GameEntry> const& games();
// "offline" names the stored scores, anything else the server's board.
std::string modeName(Lang const& lang, std::string const& mode);
// "week" names the current week, anything else all time.
std::string periodName(Lang const& lang, std::string const& period);
// The server's board for the game and period; the client may be null.
std::vector<std::string> lines(Lang const& lang, net::OnlineClient const* client, std::string const& game,
                               std::string const& period);
// The stored scores of the game for the period, dated from `now` (seconds
// since 1970) in days of the local calendar.
std::vector<std::string> offlineLines(Lang const& lang, Storage& storage, std::string const& game,
                                      std::string const& period, long long now);

}  // namespace orv::leaderboard
