// Archery as a player reaches it through the host interface: from the main
// menu to a level's local table, bots added, an arrow drawn, aimed and
// released, the match saved; then a solo match at another level, quit from
// the table key.

#include <gtest/gtest.h>

#include <algorithm>

#include "api/orv.h"
#include "base/data_file_writer.h"
#include "base/json.h"
#include "frame/input.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;

nlohmann::json stored(TestHost& host, char const* level) {
  orv::flushDataFiles();
  auto const games = orv::parseJsonFile(host.dataDir() / "games.json");
  auto const* game = orv::jsonMember(games, level);
  return game ? *game : nlohmann::json::object();
}

// Holds the shoot key through the draw and a short aim, then lets go.
void shoot(TestHost& host) {
  host.down(orv::actions::Activate);
  host.tick(0.01, 130);
  host.up(orv::actions::Activate);
  host.tick();
}

bool spoken(TestHost& host, std::string const& text) {
  auto const all = host.textsOf("speak");
  return std::find(all.begin(), all.end(), text) != all.end();
}

TEST(ArcheryPlay, FromTheMenusToAnArrowASaveAndASoloMatch) {
  TestHost host;
  host.start();
  host.press(orv::actions::Activate);
  host.tick();
  ASSERT_EQ(host.display().title, host.phrase("platform.main_menu"));

  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.games")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.table_create")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.category_skill")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("archery.game")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.level_beginner")));
  host.press(ORV_ACTION_ADD_BOT);  // a bot joins
  host.press(ORV_ACTION_ADD_BOT);
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.table_start")));
  EXPECT_EQ(host.display().title, host.phrase("archery.name"));
  EXPECT_NE(host.log().find("archery offline: 3 archers"), std::string::npos);
  orv_target target{};
  orv_display_get_target(host.handle(), &target);
  EXPECT_TRUE(target.shown);
  EXPECT_EQ(target.arrowsLeft, 3);

  // The player shoots first; the arrow is scored and kept at once.
  host.tick(0.05, 10);
  shoot(host);
  ASSERT_TRUE(host.tickUntil([&] { return stored(host, "archery").contains("progress"); }, 5));
  EXPECT_EQ(stored(host, "archery")["progress"]["match"]["players"][0]["total"],
            stored(host, "archery")["progress"]["match"]["players"][0]["round_score"]);

  host.press(ORV_ACTION_SAVE);  // save the match: answered at once, not behind the arrow's result
  host.tick(0.05, 2);
  EXPECT_TRUE(spoken(host, host.phrase("archery.local_saved")));
  ASSERT_TRUE(host.tickUntil([&] { return host.display().title != host.phrase("archery.name"); }, 30));
  EXPECT_EQ(stored(host, "archery")["saved"].size(), 1u);
  EXPECT_FALSE(stored(host, "archery").contains("progress"));

  // A solo match at the advanced level.
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.table_leave")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.table_create")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.category_skill")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("archery.game")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.level_advanced")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.table_start")));
  EXPECT_EQ(host.display().title, host.phrase("archery_advanced.name"));
  EXPECT_NE(host.log().find("archery offline: 1 archers"), std::string::npos);
  host.tick(0.05, 10);
  shoot(host);
  ASSERT_TRUE(host.tickUntil([&] { return stored(host, "archery_advanced").contains("progress"); }, 5));

  host.press(orv::actions::TableKey);
  host.tick();
  EXPECT_EQ(host.display().title, host.phrase("archery.ask_leave"));
  host.press(orv::actions::Up);
  host.press(orv::actions::Activate);
  ASSERT_TRUE(host.tickUntil(
      [&] {
        return host.display().title != host.phrase("archery_advanced.name") &&
               host.display().title != host.phrase("archery.ask_leave");
      },
      5));
  // Quitting keeps the running match among the saved ones.
  EXPECT_EQ(stored(host, "archery_advanced")["saved"].size(), 1u);
}

}  // namespace
