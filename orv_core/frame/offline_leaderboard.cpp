/*
 * Ranks a score in one pass over a game's stored results, with the start of the week as the
 * cut-off for the weekly figures.
 */
#include "frame/offline_leaderboard.h"

#include <algorithm>

#include "base/storage.h"

namespace orv::leaderboard {

long long weekStart(long long now) {
  long long day = now / 86400;
  // Day 4 was a Monday: (4 + 3) / 7 = 1, and 1 * 7 - 3 leads back to day 4.
  long long week = (day + 3) / 7;  // 1 January 1970 was a Thursday
  return (week * 7 - 3) * 86400;
}

Place offlinePlace(Storage& storage, std::string const& game, long long score, long long now) {
  auto stored = storage.scores(game);
  // Ranks start at 1, and each higher stored score adds one.
  Place place{score, 1, 1};
  long long from = weekStart(now);
  for (auto const& [value, when] : stored) {
    place.best = std::max(place.best, value);
    if (value > score) {
      ++place.all;
      if (when >= from) ++place.week;
    }
  }
  return place;
}

long long offlineWeekBest(Storage& storage, std::string const& game, long long now) {
  long long best = 0;
  long long from = weekStart(now);
  for (auto const& [value, when] : storage.scores(game))
    if (when >= from) best = std::max(best, value);
  return best;
}

}  // namespace orv::leaderboard
