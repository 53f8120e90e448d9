/*
 * Checks the lines of the leaderboards, both the offline one made from stored scores and the one
 * the server sends. Offline tests put scores into a Storage with `store` and read them back
 * through `offline` at a fixed moment, so the real clock plays no part. The server test walks one
 * client from unconnected through loading to received boards, and its steps depend on that order.
 */
#include "lobby/leaderboard_texts.h"

#include <gtest/gtest.h>

#include <ctime>

#include "base/storage.h"
#include "lobby_fixture.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;

// Wednesday 2025-03-05 12:00 UTC: Monday and Tuesday of its week lie before it.
constexpr long long kNow = 1741176000;
constexpr long long kDay = 86400;

// A moment `minutes` after the local midnight that begins the day of `t`.
long long localMidnightPlus(long long t, long long minutes) {
  // Works through the local calendar, because midnight depends on the machine's time zone: the
  // moment is split into local fields, its time of day zeroed, and the result turned back into
  // seconds.
  std::time_t when = static_cast<std::time_t>(t);
  std::tm local{};
  localtime_r(&when, &local);
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  // A negative value lets mktime work out whether daylight saving applies at that midnight, which
  // may differ from the hour of `t`.
  local.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&local)) + minutes * 60;
}

class LeaderboardTexts : public LobbyTest {
 protected:
  // Replaces the game's whole entry, so a second call for the same game drops the earlier scores.
  // Each score is a pair of points and the moment it was made, in seconds.
  void store(std::string const& game, std::vector<std::pair<long long, long long>> scores, long long high = 0) {
    json list = json::array();
    for (auto const& [score, when] : scores) list.push_back({{"score", score}, {"when", when}});
    storage.games[game] = {{"scores", list}, {"highScore", high}};
  }
  Strings offline(std::string const& game, std::string const& period, long long now = kNow) {
    return leaderboard::offlineLines(lang, storage, game, period, now);
  }
  // `chips` picks the wording used for blackjack, whose scores are amounts of chips.
  std::string line(long long rank, long long score, std::string const& when, bool chips = false) {
    return phrase(chips ? "platform.leaderboard_offline_line_chips" : "platform.leaderboard_offline_line",
                  {Arg("rank", rank), Arg("score", score), Arg("when", when)});
  }

  // Each test gets a fixture of its own, so scores stored in one are not seen by another.
  Storage storage;
};

TEST_F(LeaderboardTexts, GamesModesAndPeriods) {
  Strings ids;
  for (auto const& g : leaderboard::games()) ids.push_back(std::string(g.id) + "=" + g.nameKey);
  EXPECT_EQ(ids, (Strings{"archery=archery.name", "archery_intermediate=archery_intermediate.name",
                          "archery_advanced=archery_advanced.name", "blackjack=blackjack.name", "hangman=hangman.name"}));
  EXPECT_EQ(leaderboard::modeName(lang, "offline"), phrase("platform.leaderboard_mode_offline"));
  // The match is exact: with a capital letter the mode gets the online name.
  EXPECT_EQ(leaderboard::modeName(lang, "Offline"), phrase("platform.leaderboard_mode_online"));
  EXPECT_EQ(leaderboard::periodName(lang, "week"), phrase("platform.leaderboard_week"));
  EXPECT_EQ(leaderboard::periodName(lang, "all"), phrase("platform.leaderboard_all"));
}

TEST_F(LeaderboardTexts, StoredScoresByWeekAndAllTime) {
  std::string const today = phrase("platform.leaderboard_today");
  std::string const days9 = phrase("platform.leaderboard_days_ago", {Arg("n", 9)});
  // 50 and two 30s this week, 45 last week.
  store("archery", {{50, kNow - 3600}, {45, kNow - 9 * kDay}, {30, kNow - 60}, {30, kNow - 120}}, 50);
  // Equal scores share a rank, so both 30s are third. On the week board below, the 45 from nine
  // days ago drops out and ranks are counted anew: 50 is first and both 30s are second.
  EXPECT_EQ(offline("archery", "all"),
            (Strings{line(1, 50, today), line(2, 45, days9), line(3, 30, today), line(3, 30, today)}));
  EXPECT_EQ(offline("archery", "week"), (Strings{line(1, 50, today), line(2, 30, today), line(2, 30, today)}));

  // Only last week's: the week board is empty even with a high score.
  store("hangman", {{45, kNow - 9 * kDay}}, 45);
  EXPECT_EQ(offline("hangman", "week"), Strings{phrase("platform.leaderboard_offline_empty")});
  // No list at all, but a high score: it stands alone on the all-time board.
  store("blackjack", {}, 1200);
  EXPECT_EQ(offline("blackjack", "all"),
            Strings{phrase("platform.leaderboard_offline_best_chips", {Arg("rank", 1), Arg("score", 1200)})});
  // A high score carries no date, so it cannot count for the week.
  EXPECT_EQ(offline("blackjack", "week"), Strings{phrase("platform.leaderboard_offline_empty")});
  EXPECT_EQ(offline("archery_advanced", "all"), Strings{phrase("platform.leaderboard_offline_empty")});
  store("blackjack", {{1100, kNow}}, 1200);
  // Once the list holds a score, the high score of 1200 no longer adds a line of its own; only the
  // listed 1100 is shown.
  EXPECT_EQ(offline("blackjack", "all"), Strings{line(1, 1100, today, true)});
}

TEST_F(LeaderboardTexts, DaysCountInTheLocalCalendar) {
  // At 00:01 a score made 120 seconds earlier dates from 23:59 the day before, so it reads
  // "yesterday" although only two minutes have passed. Counting in spans of 24 hours would call it
  // today.
  long long const now = localMidnightPlus(kNow, 1);  // a minute after midnight
  store("archery", {{20, now - 120}, {10, localMidnightPlus(kNow, 1) - 3 * kDay}});
  EXPECT_EQ(offline("archery", "all", now), (Strings{line(1, 20, phrase("platform.leaderboard_yesterday")),
                                                     line(2, 10, phrase("platform.leaderboard_days_ago", {Arg("n", 3)}))}));
}

TEST_F(LeaderboardTexts, TheServersBoard) {
  auto lines = [&](std::string const& game, std::string const& period) {
    return leaderboard::lines(lang, &client, game, period);
  };
  EXPECT_EQ(leaderboard::lines(lang, nullptr, "archery", "week"), Strings{phrase("platform.leaderboard_not_connected")});
  // A client that has not connected reads the same as no client at all.
  EXPECT_EQ(lines("archery", "week"), Strings{phrase("platform.leaderboard_not_connected")});
  signIn("Ann");
  client.requestLeaderboard("archery", "week");
  EXPECT_EQ(lines("archery", "week"), Strings{phrase("platform.leaderboard_loading")});
  receive({{"t", "leaderboard"}, {"game", "archery"}, {"period", "week"}, {"items", json::array()}});
  EXPECT_EQ(lines("archery", "week"), Strings{phrase("platform.leaderboard_empty")});
  // The reply was for the week only; the all-time board of the same game does not borrow it and
  // still reads as loading.
  EXPECT_EQ(lines("archery", "all"), Strings{phrase("platform.leaderboard_loading")});

  auto row = [&](long long rank, char const* name, long long score, bool chips = false) {
    return phrase(chips ? "platform.leaderboard_line_chips" : "platform.leaderboard_line",
                  {Arg("rank", rank), Arg("score", score), Arg("name", name)});
  };
  auto you = [&](std::string const& l) { return phrase("platform.leaderboard_you", {Arg("line", l)}); };
  client.requestLeaderboard("blackjack", "all");
  receive({{"t", "leaderboard"}, {"game", "blackjack"}, {"period", "all"},
           {"items", {{{"rank", 1}, {"name", "Bob"}, {"score", 900}}, {{"rank", 2}, {"name", "ANN"}, {"score", 800}}}},
           {"mine", {{"rank", 2}, {"name", "Ann"}, {"score", 800}}}});
  // Ann's own row is already among the items, so it is marked in place and not added again. "ANN"
  // matches "Ann" regardless of case, and the row keeps the spelling of the items.
  EXPECT_EQ(lines("blackjack", "all"), (Strings{row(1, "Bob", 900, true), you(row(2, "ANN", 800, true))}));

  client.requestLeaderboard("hangman", "week");
  receive({{"t", "leaderboard"}, {"game", "hangman"}, {"period", "week"},
           {"items", {{{"rank", 1}, {"name", "Bob"}, {"score", 9}}}},
           {"mine", {{"rank", 14}, {"name", "Ann"}, {"score", 2}}}});
  // Ranked 14th, Ann is not among the items, so her row from `mine` follows them.
  EXPECT_EQ(lines("hangman", "week"), (Strings{row(1, "Bob", 9), you(row(14, "Ann", 2))}));
}

}  // namespace
}  // namespace orv::test
