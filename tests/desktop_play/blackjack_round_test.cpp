// A hand of blackjack played in the window with a bot at the table: Enter
// deals; on the player's turn Space hits once below 17 and Enter stands
// (unless the hit ended the hand); a question of insurance or even money is
// answered no from its menu; until the hand is won, lost or pushed.

#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "desktop_session.h"
#include "key_translation.h"
#include "play_steps.h"

namespace orv::test {
namespace {

namespace keys = desktop::keys;

TEST(BlackjackRound, PlaysAHandToItsResultInTheWindow) {
  DesktopSession s;
  toMainMenu(s);
  if (HasFatalFailure()) return;
  std::size_t const start = historySize(s);
  ASSERT_TRUE(startLocalTable(s, GameRoad{"blackjack", "casino", "blackjack.name", nullptr}, 1))
      << "at " << s.core().picture().title;
  auto const said = [&] { return saidSince(s, start); };

  std::vector<std::regex> const bets{phrasePattern(s.phrase("blackjack.online_round"))};
  ASSERT_TRUE(s.pumpUntil([&] { return firstMatch(said(), bets).has_value(); }, 30))
      << "no call for bets; said: " << ::testing::PrintToString(said());
  std::size_t const dealt = historySize(s);
  s.press(Qt::Key_Return, keys::Return);
  auto const sinceDeal = [&] { return saidSince(s, dealt); };

  std::vector<std::regex> results;
  for (char const* key : {"blackjack.win_blackjack", "blackjack.win", "blackjack.push", "blackjack.lose_bust",
                          "blackjack.lose_blackjack", "blackjack.lose", "blackjack.even_money_paid"})
    results.push_back(phrasePattern(s.phrase(key)));
  std::vector<std::regex> const turn{phrasePattern(s.phrase("blackjack.your_turn"))};
  std::vector<std::regex> const drawn{phrasePattern(s.phrase("blackjack.you_draw"))};
  std::string const yes = s.phrase("platform.yes");
  std::string const no = s.phrase("platform.no");
  std::vector<std::regex> const hand{phrasePattern(s.phrase("blackjack.your_hand"))};
  bool decided = false;
  bool hit = false;
  bool stood = false;
  auto const step = [&] {
    std::vector<std::string> const now = sinceDeal();
    if (firstMatch(now, results)) return true;
    auto const& lines = s.core().picture().lines;
    if (lines == std::vector<std::string>{yes, no}) {
      // Insurance or even money: no.
      EXPECT_TRUE(s.choose(no));
      return false;
    }
    if (!decided && firstMatch(now, turn)) {
      decided = true;
      auto const cards = firstMatch(now, hand);
      std::smatch total;
      if (cards && std::regex_search(*cards, total, std::regex(R"((\d+)\.$)")) && std::stoi(total[1]) < 17) {
        hit = true;
        s.press(Qt::Key_Space, keys::Space);
      } else {
        stood = true;
        s.press(Qt::Key_Return, keys::Return);
      }
      return false;
    }
    if (hit && !stood) {
      if (auto const card = firstMatch(now, drawn)) {
        stood = true;
        // 21 or more ends the hand by itself.
        std::smatch total;
        bool const over = std::regex_search(*card, total, std::regex(R"((\d+)(, [^.]+)?\.$)")) &&
                          (std::stoi(total[1]) >= 21 || total[2].matched);
        if (!over) s.press(Qt::Key_Return, keys::Return);
      }
    }
    return false;
  };
  bool const ended = s.pumpUntil(step, 120);
  EXPECT_TRUE(ended) << "no result for the hand; said: " << ::testing::PrintToString(sinceDeal());
  if (ended && hit) {
    EXPECT_TRUE(firstMatch(sinceDeal(), drawn)) << "the hit drew no card";
  }
}

}  // namespace
}  // namespace orv::test
