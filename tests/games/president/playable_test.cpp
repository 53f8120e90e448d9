// President played through the host interface, as a host drives it: from the
// main menu to a local table with three bots, a move on the player's turn, the
// save command, and the saved table opened again.

#include <gtest/gtest.h>

#include <algorithm>

#include "api/orv.h"
#include "base/json.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;

TEST(PresidentPlayable, FromTheMainMenuToAMoveASaveAndBack) {
  TestHost host({.speech = orv::test::SpeechMode::AtOnce});
  host.start();
  ASSERT_TRUE(host.startLocalTable("platform.category_cards", "president.name", 3));
  EXPECT_TRUE(host.tickThroughLoading([&] { return host.display().title == host.phrase("president.name"); }));

  // Wait for the player's turn, then lay the selected group, or pass when it
  // does not beat the table.
  ASSERT_TRUE(host.tickUntilSaid({"president.your_turn_open", "president.your_turn_beat"}, 600));
  host.clearCalls();
  host.press(ORV_ACTION_PRESIDENT_LAY);
  host.tick();
  if (!host.saidStarting(host.opening("president.you_play"))) {
    host.press(ORV_ACTION_PRESIDENT_PASS);
    host.tick();
  }
  EXPECT_TRUE(host.saidStarting(host.opening("president.you_play")) ||
              host.saidStarting(host.phrase("president.you_pass")));

  host.press(ORV_ACTION_SAVE);  // save the table and leave
  ASSERT_TRUE(host.tickUntil([&] { return host.display().title != host.phrase("president.name"); }, 30));
  EXPECT_TRUE(host.saidStarting(host.phrase("president.local_saved")));
  auto const games = orv::parseJson(orv::test::readFile(host.dataDir() / "games.json"));
  auto const& saved = games["president"]["saved"];
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0]["table"]["game"]["seats"].size(), 4u);
  EXPECT_EQ(saved[0]["table"]["characters"].size(), 4u);

  host.clearCalls();
  ASSERT_TRUE(host.choose(host.phrase("platform.table_resume")));
  EXPECT_TRUE(host.tickThroughLoading([&] { return host.display().title == host.phrase("president.name"); }));
  ASSERT_TRUE(host.tickUntil([&] { return host.saidStarting(host.opening("president.resumed")); }));
  EXPECT_EQ(host.log().find("failed"), std::string::npos);
}

}  // namespace
