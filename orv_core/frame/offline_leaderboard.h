#pragma once
// How a result ranks among the scores stored on this machine. The games
// announce it at their end; the leaderboard texts build on the same rules.

#include <string>

namespace orv {
struct Storage;
}

namespace orv::leaderboard {

struct Place {
  long long best;
  long long week;
  long long all;
};

// The Monday 00:00 UTC that begins the week holding `now` (seconds since 1970).
long long weekStart(long long now);
// A stored score equal to `score` never counts, so a tie shares the better place.
Place offlinePlace(Storage& storage, std::string const& game, long long score, long long now);
// The best score stored this week; 0 when there is none.
long long offlineWeekBest(Storage& storage, std::string const& game, long long now);

}  // namespace orv::leaderboard
