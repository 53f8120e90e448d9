// A game in the window covered by a side view (Ctrl+0, back with Ctrl+1),
// the help (Shift+F1) or the radio's sheet (Ctrl+P) while it speaks: the
// debug log tells what the cover held, and once the game is uncovered each
// of those lines is said once, in order, none under the cover, and none of
// the cover's own lines again.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "desktop_session.h"
#include "key_translation.h"
#include "play_steps.h"
#include "support/cover_log.h"
#include "support/temp_dir.h"

namespace orv::test {
namespace {
// Named, since the program's files are compiled together in batches.
namespace covered_games {

namespace keys = desktop::keys;

struct Row {
  char const* name;
  GameRoad road;
  int bots;
  // The phrase the game says at the moment, up to its first placeholder,
  // or the start it shares with a second phrase said there instead.
  char const* moment;
  char const* orMoment;
  std::function<void(DesktopSession&)> cover;
  std::function<void(DesktopSession&)> uncover;
};

void PrintTo(Row const& row, std::ostream* out) { *out << row.name; }

void leaderboard(DesktopSession& s) { s.press(Qt::Key_0, 19, Qt::ControlModifier); }
void gameView(DesktopSession& s) { s.press(Qt::Key_1, 10, Qt::ControlModifier); }
void help(DesktopSession& s) { s.press(Qt::Key_F1, keys::F1, Qt::ShiftModifier); }
// The radio's sheet, which the core does not draw, closed without a station.
void stationSheet(DesktopSession& s) { s.press(Qt::Key_P, keys::letter('p'), Qt::ControlModifier); }
void noStation(DesktopSession& s) { s.core().sheets().closeStreamWindow(false); }

class CoveredInTheWindow : public testing::TestWithParam<Row> {};

TEST_P(CoveredInTheWindow, WhatTheGameWasSayingIsSaidOnceAfterTheCover) {
  Row const& row = GetParam();
  DesktopSession s;
  toMainMenu(s);
  if (HasFatalFailure()) return;
  std::filesystem::path const log = s.dataDir() / "debug.txt";
  std::size_t const opened = CoverLog::mark(log);
  ASSERT_TRUE(startLocalTable(s, row.road, row.bots)) << "at " << s.core().picture().title;

  std::string moment = s.phrase(row.moment);
  moment.resize(moment.find('{') == std::string::npos ? moment.size() : moment.find('{'));
  if (row.orMoment) {
    std::string const other = s.phrase(row.orMoment);
    moment.resize(static_cast<std::size_t>(std::mismatch(moment.begin(), moment.end(), other.begin(), other.end()).first -
                                           moment.begin()));
  }
  std::string const said = "speech: say (estimated) " + moment;
  // A game whose sounds are still being decoded starts in real time.
  ASSERT_TRUE(pumpThroughLoading(s, [&] { return readFile(log).find(said, opened) != std::string::npos; }))
      << readFile(log);

  std::size_t const covered = CoverLog::mark(log);
  row.cover(s);
  // The help is over by itself: what follows its text is the game's again.
  if (row.uncover) s.pump(50);
  std::size_t const uncovered = CoverLog::mark(log);
  if (row.uncover) row.uncover(s);
  CoverLog cover;
  for (int i = 0; i < 1500 && !cover.read(log, covered, uncovered); ++i) s.pump(10);
  EXPECT_TRUE(cover.read(log, covered, uncovered)) << "every held line said after the cover, in order\n"
                                                   << readFile(log);
  // Long enough for a held block said a second time to begin.
  s.pump(50);
  cover.read(log, covered, uncovered);
  // Back from a side view the game says where the player is.
  cover.expectSaidOnce(static_cast<bool>(row.uncover));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CoveredInTheWindow,
    testing::Values(Row{"PresidentOpeningUnderTheLeaderboard", GameRoad{"president", "cards", "president.name", nullptr},
                        3, "president.draw_rules", nullptr, leaderboard, gameView},
                    Row{"ArcheryIntroductionUnderTheLeaderboard",
                        GameRoad{"archery", "skill", "archery.game", "platform.level_beginner"}, 1, "archery.welcome", nullptr,
                        leaderboard, gameView},
                    Row{"PokerTurnUnderTheHelp", GameRoad{"poker", "casino", "poker.name", nullptr}, 1,
                        "poker.your_turn_check", "poker.your_turn_call", help, nullptr},
                    Row{"HensprintIntroductionUnderTheLeaderboard",
                        GameRoad{"hen_sprint", "skill", "hen_sprint.name", nullptr}, 0, "hen_sprint.instructions",
                        nullptr, leaderboard, gameView},
                    Row{"HensprintIntroductionUnderTheStationSheet",
                        GameRoad{"hen_sprint", "skill", "hen_sprint.name", nullptr}, 0, "hen_sprint.instructions",
                        nullptr, stationSheet, noStation}),
    [](testing::TestParamInfo<Row> const& info) { return std::string(info.param.name); });

}  // namespace covered_games
}  // namespace
}  // namespace orv::test
