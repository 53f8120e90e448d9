// Blackjack through the host interface, as a player reaches it: from the
// main menu to a saved table, one deal against the dealer with a bot at the
// table, saving on the way out, and the score kept for the leaderboard.

#include <gtest/gtest.h>

#include <algorithm>

#include "api/api_instance.h"
#include "api/orv.h"
#include "base/data_file_writer.h"
#include "base/json.h"
#include "frame/input.h"
#include "games/cards/card.h"
#include "support/test_host.h"

namespace orv {
namespace {

using test::TestHost;

bool spoke(TestHost& host, std::string const& text) {
  auto const all = host.textsOf("speak");
  return std::find(all.begin(), all.end(), text) != all.end();
}

nlohmann::json savedGames() {
  using blackjack::Card;
  // In dealing order: the player, Bot 1 and the dealer, twice; then the
  // dealer's draw.
  std::vector<Card> shoe = {{10, 0}, {9, 1}, {6, 2}, {7, 3}, {8, 0}, {10, 1}, {10, 2}};
  for (std::uint32_t i = 0; i < 40; ++i) shoe.push_back(Card{2 + i % 5, i % 4});
  nlohmann::json table = {{"bots", {{{"name", "Bot 1"}, {"balance", 500}}}},
                          {"hands", 4},
                          {"shoe", blackjack::cardsJson(shoe)},
                          {"dealt", 0}};
  return {{"blackjack", {{"saved", {{{"id", 1}, {"when", 0}, {"table", table}}}}}}};
}

TEST(PlayThroughTheInterface, ASavedTableIsReopenedPlayedAndSavedAgain) {
  TestHost host({.dataFiles = {{"games.json", savedGames().dump()}}});
  host.start();
  host.press(actions::Activate);  // cuts the welcome short
  host.tick();
  ASSERT_EQ(host.display().title, host.phrase("platform.main_menu"));

  ASSERT_TRUE(host.choose(host.phrase("platform.games")));
  ASSERT_TRUE(host.choose(host.phrase("platform.saved_title")));
  ASSERT_TRUE(host.choose(host.phrase("platform.category_casino")));
  ASSERT_TRUE(host.choose(host.phrase("blackjack.name")));
  ASSERT_EQ(host.display().title, host.phrase("platform.saved_title"));
  ASSERT_EQ(host.display().lines.size(), 2u);
  orv_display_choose(host.handle(), 0);
  host.tick();
  ASSERT_TRUE(host.choose(host.phrase("platform.table_resume")));
  ASSERT_EQ(host.display().title, host.phrase("blackjack.name"));

  ASSERT_TRUE(host.tickUntil([&] { return host.handle()->speech->idle(); }));
  host.clearCalls();

  host.press(actions::Activate);  // deal: 17 against a 6
  host.tick(0.5, 120);
  host.press(actions::Activate);  // stand; Bot 1 stands on 17, the dealer busts with 26
  ASSERT_TRUE(host.tickUntil([&] { return host.handle()->speech->idle(); }, 120));
  auto const& lang = *host.handle()->context->lang;
  EXPECT_TRUE(spoke(host, lang.format("blackjack.win", {Arg("n", 10)})));
  EXPECT_TRUE(spoke(host, lang.format("blackjack.balance", {Arg("balance", 1010)})));

  host.press(ORV_ACTION_SAVE);  // save and leave
  ASSERT_TRUE(host.tickUntil([&] { return host.display().title != host.phrase("blackjack.name"); }, 60));
  EXPECT_TRUE(spoke(host, host.phrase("blackjack.local_saved")));
  // Back at its table, as after saving any table game: each game's line
  // says so and names the line that goes on with it.
  auto const lines = host.display().lines;
  std::string const resume = host.phrase("platform.table_resume");
  EXPECT_NE(std::find(lines.begin(), lines.end(), resume), lines.end());
  for (char const* saved :
       {"archery.local_saved", "blackjack.local_saved", "hangman.local_saved", "poker.local_saved", "president.local_saved"})
    EXPECT_NE(host.phrase(saved).find(resume), std::string::npos) << saved;

  orv::flushDataFiles();
  nlohmann::json const stored = parseJsonFile(host.dataDir() / "games.json");
  ASSERT_TRUE(stored.is_object());
  auto const& bj = stored["blackjack"];
  EXPECT_EQ(bj["balance"], 1010);
  ASSERT_EQ(bj["saved"].size(), 1u);
  EXPECT_EQ(bj["saved"][0]["id"], 1);
  EXPECT_EQ(bj["saved"][0]["table"]["hands"], 5);
  EXPECT_EQ(bj["saved"][0]["table"]["dealt"], 7);
  // Bot 1 bet 10 to 50 and won as much.
  long long const bot = jsonInteger<long long>(bj["saved"][0]["table"]["bots"][0], "balance", 0);
  EXPECT_TRUE(bot >= 510 && bot <= 550 && bot % 10 == 0) << bot;
  EXPECT_TRUE(spoke(host, lang.format("blackjack.online_wins", {Arg("name", "Bot 1"), Arg("n", bot - 500)})));
  EXPECT_FALSE(bj.contains("open"));
  EXPECT_EQ(bj["highScore"], 1010);
  EXPECT_EQ(bj["scores"][0]["score"], 1010);
  EXPECT_EQ(host.log().find("failed"), std::string::npos) << host.log();
  EXPECT_NE(host.log().find("blackjack: hand 5, balance 1010"), std::string::npos);
}

TEST(PlayThroughTheInterface, ANewTableWithABotDealsAndLeavesSafelyMidGoodbye) {
  TestHost host;
  host.start();
  host.press(actions::Activate);
  host.tick();
  ASSERT_TRUE(host.choose(host.phrase("platform.games")));
  ASSERT_TRUE(host.choose(host.phrase("platform.table_create")));
  ASSERT_TRUE(host.choose(host.phrase("platform.category_casino")));
  ASSERT_TRUE(host.choose(host.phrase("blackjack.name")));
  host.press(ORV_ACTION_ADD_BOT);  // a bot sits down at the local table
  host.tick();
  ASSERT_TRUE(host.choose(host.phrase("platform.table_start")));
  ASSERT_EQ(host.display().title, host.phrase("blackjack.name"));
  host.tick(0.5, 40);
  for (int deal = 0; deal < 5; ++deal) {
    host.press(actions::Activate);
    host.tick(0.2, 10);
    // Whatever came up (a question, the turn): say no, then stand.
    host.press(actions::Activate);
    host.tick(0.2, 10);
    host.press(actions::Activate);
    host.tick(0.5, 60);
  }
  EXPECT_NE(host.log().find("blackjack: hand 1, balance "), std::string::npos);
  // Leave through the pause menu (back first answers a question that may be
  // open) and quit while the goodbye plays.
  for (int i = 0; i < 3 && host.display().title != host.phrase("platform.pause"); ++i) {
    host.press(actions::Back);
    host.tick();
  }
  ASSERT_TRUE(host.choose(host.phrase("platform.quit_game")));
  host.tick(0.01, 3);
  EXPECT_EQ(host.log().find("failed"), std::string::npos) << host.log();
  auto const& bj = host.handle()->storage.game("blackjack");
  EXPECT_EQ(bj["bots"], 1);
}

}  // namespace
}  // namespace orv
