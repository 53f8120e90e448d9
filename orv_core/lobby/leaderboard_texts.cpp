/*
 * Writes the leaderboard view as lines of text, from two sources: lines() reads the board the
 * client holds from the server, and offlineLines() ranks the scores in storage itself. Both return
 * at least one line, a notice when there is nothing to list. Blackjack scores are worded as chips
 * in both. The server's rows carry their own ranks, while the stored ones are numbered here and
 * dated by the local calendar.
 */
#include "lobby/leaderboard_texts.h"

#include <chrono>
#include <ctime>

#include "base/lang.h"
#include "base/storage.h"
#include "frame/offline_leaderboard.h"
#include "lobby/heard_text.h"
#include "net/fold_name.h"
#include "net/online_client.h"

namespace orv::leaderboard {
namespace {

// The day of the local calendar that holds `when`, counted from 1970.
long long localDay(long long when) {
  std::time_t const t = static_cast<std::time_t>(when);
  std::tm local{};
  // Without a local time the day is counted in UTC, in blocks of 86400 seconds.
  if (!::localtime_r(&t, &local)) return when / 86400;
  // tm_year counts from 1900 and tm_mon from 0. Going through the calendar date makes neighbouring
  // days differ by exactly 1, even when a clock change makes one 23 or 25 hours long.
  std::chrono::year_month_day const date{std::chrono::year(local.tm_year + 1900),
                                         std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                         std::chrono::day(static_cast<unsigned>(local.tm_mday))};
  return std::chrono::sys_days(date).time_since_epoch().count();
}

// Days are calendar days, not spans of 24 hours: a score of 23:50 read at 00:10 is yesterday's. A
// score dated after `now` counts as today's.
std::string dayText(Lang const& lang, long long now, long long when) {
  long long const days = localDay(now) - localDay(when);
  if (days <= 0) return lang.get("platform.leaderboard_today");
  if (days == 1) return lang.get("platform.leaderboard_yesterday");
  return lang.format("platform.leaderboard_days_ago", {Arg("n", days)});
}

// `me` must already be folded; an empty one matches no row. The match uses the row's full name,
// not the shortened one that is spoken, and `mine` tells the caller the result.
std::string leaderboardLine(Lang const& lang, std::string const& game, std::string const& me,
                            net::LeaderboardRow const& row, bool& mine) {
  std::string line =
      lang.format(game == "blackjack" ? "platform.leaderboard_line_chips" : "platform.leaderboard_line",
                  {Arg("rank", static_cast<long long>(row.rank)), Arg("score", static_cast<long long>(row.score)),
                   Arg("name", online::heardName(lang, row.name))});
  mine = !me.empty() && net::foldName(row.name) == me;
  if (mine) line = lang.format("platform.leaderboard_you", {Arg("line", line)});
  return line;
}

}  // namespace

std::vector<GameEntry> const& games() {
  // Built at the first call and kept until the program ends, so the reference returned stays
  // valid.
  static std::vector<GameEntry> const list{{"archery", "archery.name"},
                                           {"archery_intermediate", "archery_intermediate.name"},
                                           {"archery_advanced", "archery_advanced.name"},
                                           {"blackjack", "blackjack.name"},
                                           {"hangman", "hangman.name"}};
  return list;
}

std::string modeName(Lang const& lang, std::string const& mode) {
  return lang.get(mode == "offline" ? "platform.leaderboard_mode_offline" : "platform.leaderboard_mode_online");
}

std::string periodName(Lang const& lang, std::string const& period) {
  return lang.get(period == "week" ? "platform.leaderboard_week" : "platform.leaderboard_all");
}

std::vector<std::string> lines(Lang const& lang, net::OnlineClient const* client, std::string const& game,
                               std::string const& period) {
  if (!client || !client->loggedIn) return {lang.get("platform.leaderboard_not_connected")};
  net::Leaderboard const& board = client->leaderboard;
  // The client holds one board at a time: one for another game or period counts as still loading,
  // so its rows are never shown under the wrong heading.
  if (!board.loaded || board.game != game || board.period != period) return {lang.get("platform.leaderboard_loading")};
  if (board.rows.empty()) return {lang.get("platform.leaderboard_empty")};
  std::string const me = net::foldName(client->ownName);
  std::vector<std::string> out;
  bool listed = false;
  for (net::LeaderboardRow const& row : board.rows) {
    bool mine = false;
    out.push_back(leaderboardLine(lang, game, me, row, mine));
    listed = listed || mine;
  }
  // The player's own row is added last when the rows above lack it: with ten rows listed and the
  // player ranked 42nd, an eleventh line gives rank 42.
  if (!listed && board.hasMine) {
    bool mine = false;
    out.push_back(leaderboardLine(lang, game, me, board.mine, mine));
  }
  return out;
}

std::vector<std::string> offlineLines(Lang const& lang, Storage& storage, std::string const& game,
                                      std::string const& period, long long now) {
  bool const week = period == "week";
  // From 0, all time takes in every score dated since 1970.
  long long const from = week ? weekStart(now) : 0;
  bool const chips = game == "blackjack";
  auto const stored = storage.scores(game);
  std::vector<std::string> out;
  // Ranks follow the order storage gives, so the scores must come highest first with equal ones
  // together: 50, 40, 40, 30 get places 1, 2, 2, 4. Scores outside the period are skipped before
  // counting and take no place.
  long long rank = 0;
  long long previous = 0;
  for (auto const& [score, when] : stored) {
    if (when < from) continue;
    // Equal scores share a place; the next different score takes its own.
    if (out.empty() || score != previous) rank = static_cast<long long>(out.size()) + 1;
    previous = score;
    out.push_back(lang.format(chips ? "platform.leaderboard_offline_line_chips" : "platform.leaderboard_offline_line",
                              {Arg("rank", rank), Arg("score", score), Arg("when", dayText(lang, now, when))}));
  }
  // With no dated scores at all, the single best score stands in as rank 1. It comes without a
  // day, so it is left out of the week's board; a best of 0 is not shown.
  if (out.empty() && !week && stored.empty()) {
    if (long long const best = storage.highScore(game); best > 0) {
      out.push_back(lang.format(chips ? "platform.leaderboard_offline_best_chips" : "platform.leaderboard_offline_best",
                                {Arg("rank", 1LL), Arg("score", best)}));
    }
  }
  if (out.empty()) out.push_back(lang.get("platform.leaderboard_offline_empty"));
  return out;
}

}  // namespace orv::leaderboard
