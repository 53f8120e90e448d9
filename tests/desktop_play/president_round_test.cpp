// One deal of President played in the window against three bots, with the
// table's keys: leading with a group chosen with the arrows (Down, Left,
// Home) and laid with Enter, beating the table with the group the turn
// offers (Enter), passing once with P, to the spoken end of the round with
// everyone's title and points.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <regex>

#include "desktop_session.h"
#include "key_translation.h"
#include "play_steps.h"

namespace orv::test {
namespace {
// Named, since the program's files are compiled together in batches.
namespace president_round {

namespace keys = desktop::keys;

std::regex pattern(std::string const& phrase) { return phrasePattern(phrase, std::regex::icase); }

bool matches(std::string const& line, std::regex const& p) { return std::regex_match(line, p); }

TEST(PresidentRound, PlaysADealToTheRanksInTheWindow) {
  DesktopSession s;
  toMainMenu(s);
  if (HasFatalFailure()) return;
  std::size_t const start = historySize(s);
  ASSERT_TRUE(startLocalTable(s, GameRoad{"president", "cards", "president.name", nullptr}, 3))
      << "at " << s.core().picture().title;

  std::regex const lead = pattern(s.phrase("president.your_turn_open"));
  std::regex const beat = pattern(s.phrase("president.your_turn_beat"));
  std::regex const roundEnd = pattern(s.phrase("president.round_end"));
  std::regex const result = pattern(s.phrase("president.result"));
  std::regex const played = pattern(s.phrase("president.you_play"));
  std::regex const passed = pattern(s.phrase("president.you_pass"));
  std::regex const finished = pattern(s.phrase("president.you_out"));
  std::regex const fixedCount = pattern(s.phrase("president.count_fixed"));
  // Every line, where gtest's printing would stop at 32.
  auto const said = [&] {
    std::string out;
    for (std::string const& l : saidSince(s, start)) out += "\n  " + l;
    return out;
  };

  // Lines are taken in the order said: a turn of the player's is answered
  // with keys until the round's end is heard. The player may sit out long
  // stretches passed for (nothing beats the table), so the deal as a whole
  // has its core time rather than each wait.
  double deal = 900;
  std::size_t taken = 0;
  int leads = 0, beats = 0, passes = 0;
  for (;;) {
    ASSERT_LT(leads + beats + passes, 40) << "the round does not end; said: " << said();
    std::string line;
    ASSERT_TRUE(pumpWithin(
        s,
        [&] {
          std::vector<std::string> const all = saidSince(s, start);
          for (; taken < all.size(); ++taken)
            if (matches(all[taken], lead) || matches(all[taken], beat) || matches(all[taken], roundEnd)) {
              line = all[taken++];
              return true;
            }
          return false;
        },
        deal))
        << "neither a turn nor the round's end; said: " << said();
    if (matches(line, roundEnd)) break;

    std::size_t const before = saidSince(s, start).size();
    auto const answered = [&](std::regex const& p) {
      double moment = 3;
      return pumpWithin(
          s,
          [&] {
            std::vector<std::string> const all = saidSince(s, start);
            return std::any_of(all.begin() + static_cast<std::ptrdiff_t>(before), all.end(),
                               [&](std::string const& l) { return matches(l, p); });
          },
          moment);
    };
    if (matches(line, lead)) {
      // The group is chosen with the arrows: the next one (Down), or one
      // card fewer of the weakest (Left), or the weakest whole (Home); what
      // was announced is what Enter lays.
      if (leads == 0) {
        s.press(Qt::Key_Down, keys::Down);
      } else if (leads == 1) {
        s.press(Qt::Key_Left, keys::Left);
      } else {
        s.press(Qt::Key_Home, keys::Home);
      }
      s.pump(5);
      std::string chosen = s.core().picture().subtitles.empty() ? "" : s.core().picture().subtitles.back();
      for (char const* edge : {"platform.first", "platform.last"})
        if (std::string const at = s.phrase(edge) + ", "; chosen.rfind(at, 0) == 0) chosen.erase(0, at.size());
      s.press(Qt::Key_Return, keys::Return);
      if (matches(chosen, fixedCount)) {
        ASSERT_TRUE(answered(played)) << "the lead was not laid; said: " << said();
      } else {
        std::string expected = s.phrase("president.you_play");
        expected.replace(expected.find("{cards}"), 7, chosen);
        ASSERT_TRUE(answered(std::regex(literalPattern(expected))))
            << "not what was chosen (" << chosen << ") was laid; said: " << said();
      }
      ++leads;
    } else if (passes == 0) {
      s.press(Qt::Key_P, keys::letter('p'));
      ASSERT_TRUE(answered(passed)) << "no pass heard; said: " << said();
      ++passes;
    } else {
      // The turn offers the weakest group that beats the table.
      s.press(Qt::Key_Return, keys::Return);
      ASSERT_TRUE(answered(played)) << "the table was not beaten; said: " << said();
      ++beats;
    }
  }

  // Everyone's title and points follow the round's end.
  double results = 10;
  ASSERT_TRUE(pumpWithin(
      s,
      [&] {
        std::vector<std::string> const all = saidSince(s, start);
        return std::count_if(all.begin(), all.end(), [&](std::string const& l) { return matches(l, result); }) >= 4;
      },
      results))
      << "not every rank was said; said: " << said();
  std::vector<std::string> const all = saidSince(s, start);
  EXPECT_GE(leads + beats + passes, 2) << "said: " << said();
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](std::string const& l) { return matches(l, finished); }))
      << "the player's own title was not said; said: " << said();
  std::cout << "president: " << 900 - deal << " s; " << leads << " leads, " << beats << " beats, " << passes << " pass; ";
  for (std::string const& l : all)
    if (matches(l, result) || matches(l, roundEnd) || matches(l, finished)) std::cout << l << " | ";
  std::cout << "\n";
}

}  // namespace president_round
}  // namespace
}  // namespace orv::test
