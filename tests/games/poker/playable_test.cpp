// Poker played through the host interface, as a host drives it: from the
// main menu to a local table with a bot, a move on the player's turn, the
// save command, and the saved table opened again.

#include <gtest/gtest.h>

#include <algorithm>

#include "api/orv.h"
#include "base/json.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;

TEST(PokerPlayable, FromTheMainMenuToAMoveASaveAndBack) {
  TestHost host({.speech = orv::test::SpeechMode::AtOnce});
  host.start();
  ASSERT_TRUE(host.startLocalTable("platform.category_casino", "poker.name", 1));
  EXPECT_TRUE(host.tickThroughLoading([&] { return host.display().title == host.phrase("poker.name"); }));

  ASSERT_TRUE(host.tickUntil(
      [&] {
        return host.saidStarting(host.opening("poker.your_turn_check")) ||
               host.saidStarting(host.opening("poker.your_turn_call"));
      },
      600));
  host.clearCalls();
  host.press(ORV_ACTION_POKER_CHECK_CALL);  // check or call
  EXPECT_TRUE(host.tickUntil(
      [&] {
        return host.saidStarting(host.phrase("poker.you_check")) || host.saidStarting(host.opening("poker.you_call"));
      },
      10));

  host.press(ORV_ACTION_SAVE);  // save the table and leave
  ASSERT_TRUE(host.tickUntil([&] { return host.display().title != host.phrase("poker.name"); }, 60));
  EXPECT_TRUE(host.saidStarting(host.phrase("poker.local_saved")));
  auto const games = orv::parseJson(orv::test::readFile(host.dataDir() / "games.json"));
  auto const& saved = games["poker"]["saved"];
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0]["table"]["game"]["seats"].size(), 2u);
  EXPECT_EQ(saved[0]["table"]["characters"].size(), 2u);

  host.clearCalls();
  ASSERT_TRUE(host.choose(host.phrase("platform.table_resume")));
  EXPECT_TRUE(host.tickThroughLoading([&] { return host.display().title == host.phrase("poker.name"); }));
  ASSERT_TRUE(host.tickUntil([&] { return host.saidStarting(host.opening("poker.resumed")); }));
  EXPECT_EQ(host.log().find("failed"), std::string::npos);
}

}  // namespace
