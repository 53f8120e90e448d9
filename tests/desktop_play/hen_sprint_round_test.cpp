// A run of Hen Sprint played in the window: Enter skips what is said
// before it, the arrows hop the hen forward and back, until the farmer
// catches her (or a vehicle does) and the run's score is said.

#include <gtest/gtest.h>

#include <cctype>
#include <utility>

#include "desktop_session.h"
#include "key_translation.h"
#include "play_steps.h"

namespace orv::test {
namespace {

namespace keys = desktop::keys;

TEST(HenSprintRound, PlaysARunToItsResultInTheWindow) {
  DesktopSession s;
  toMainMenu(s);
  if (HasFatalFailure()) return;
  std::size_t const start = historySize(s);
  ASSERT_TRUE(startLocalTable(s, GameRoad{"hen_sprint", "skill", "hen_sprint.name", nullptr}, 0))
      << "at " << s.core().picture().title;
  auto const said = [&] { return saidSince(s, start); };

  // The first run begins with the instructions and a tour of the sounds;
  // Enter skips them.
  std::string const intro = s.phrase("hen_sprint.instructions");
  ASSERT_TRUE(pumpThroughLoading(s, [&] { return saidAnyOf(said(), {intro}); }))
      << "no instructions; said: " << ::testing::PrintToString(said());
  s.pump(50);
  s.press(Qt::Key_Return, keys::Return);
  std::string const go = s.phrase("hen_sprint.run");
  ASSERT_TRUE(s.pumpUntil([&] { return saidAnyOf(said(), {go}); }, 3))
      << "Enter did not start the run; said: " << ::testing::PrintToString(said());

  std::vector<std::string> ends;
  for (int i = 1; i <= 3; ++i) {
    ends.push_back(s.phrase(("hen_sprint.catch_" + std::to_string(i)).c_str()));
    ends.push_back(s.phrase(("hen_sprint.die_" + std::to_string(i)).c_str()));
  }
  auto const over = [&] { return saidAnyOf(said(), ends); };

  // Three hops forward and three back: the third hop back in a row is the
  // farmer's catch, unless a vehicle or a tree had its say first. A hop
  // goes when its key is let go, and takes a fifth of a second.
  for (auto const& [qtKey, code] : {std::pair{Qt::Key_Up, keys::Up}, std::pair{Qt::Key_Up, keys::Up},
                                    std::pair{Qt::Key_Up, keys::Up}, std::pair{Qt::Key_Down, keys::Down},
                                    std::pair{Qt::Key_Down, keys::Down}, std::pair{Qt::Key_Down, keys::Down}}) {
    if (over()) break;
    s.press(qtKey, code);
    s.pump(40);
  }
  // Whatever became of the hops, the farmer, thirty rows behind, walks a
  // row a second.
  EXPECT_TRUE(s.pumpUntil(over, 45)) << "the run did not end; said: " << ::testing::PrintToString(said());
  // "Final score: {n}." with the run's score in its place.
  std::string const scoreLine = s.phrase("common.final_score");
  std::size_t const place = scoreLine.find("{n}");
  ASSERT_NE(place, std::string::npos) << scoreLine;
  auto const scoreSaid = [&] {
    for (std::string const& line : said())
      if (line.size() > scoreLine.size() - 3 && line.starts_with(scoreLine.substr(0, place)) &&
          line.ends_with(scoreLine.substr(place + 3)) &&
          std::isdigit(static_cast<unsigned char>(line[place])))
        return true;
    return false;
  };
  EXPECT_TRUE(s.pumpUntil(scoreSaid, 10))
      << "no final score; said: " << ::testing::PrintToString(said());
}

}  // namespace
}  // namespace orv::test
