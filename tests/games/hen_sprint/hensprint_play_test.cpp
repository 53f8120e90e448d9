// Hensprint as a player reaches it: from the main menu through the host
// interface, a hop forward, and quitting from the pause menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "frame/input.h"
#include "support/test_host.h"
#include "support/build_paths.h"

namespace {

using orv::test::TestHost;

TEST(HensprintPlay, StartedFromTheMenusItRunsAndHops) {
  TestHost host;
  host.start();
  host.press(orv::actions::Activate);
  host.tick();
  ASSERT_EQ(host.display().title, host.phrase("platform.main_menu"));

  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.games")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.table_create")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.category_skill")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("hen_sprint.name")));
  EXPECT_EQ(host.display().title, host.phrase("hen_sprint.name"));

  host.press(orv::actions::Activate);  // skips the introduction
  host.tick();
  EXPECT_NE(host.log().find("hen sprint: run"), std::string::npos);
  host.press(orv::actions::Up);  // hops when the key is let go
  host.tick(0.01, 30);
  EXPECT_NE(host.log().find("hen sprint: row 1, score"), std::string::npos);

  host.press(orv::actions::Back);
  host.tick();
  EXPECT_EQ(host.display().title, host.phrase("platform.pause"));
}

TEST(HensprintPlay, WithTheBuiltSoundsItSaysLoadingAndRunsOnceTheyAreDecoded) {
  TestHost host({.speech = orv::test::SpeechMode::AtOnce,
                 .dataFiles = {{"games.json", R"({"hen_sprint": {"instructed": true}})"}},
                 .resourceLinks = {{"Sounds", std::filesystem::path(ORV_RESOURCES_DIR) / "Sounds"}}});
  host.start();
  host.tickUntil([&] { return host.display().title == host.phrase("platform.main_menu"); });
  ASSERT_TRUE(host.choose(host.phrase("platform.games")));
  ASSERT_TRUE(host.choose(host.phrase("platform.table_create")));
  ASSERT_TRUE(host.choose(host.phrase("platform.category_skill")));
  host.clearCalls();
  // The press answers at once: the sounds are decoded on the loader's thread.
  ASSERT_TRUE(host.choose(host.phrase("hen_sprint.name")));
  auto said = host.textsOf("speak");
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.front(), host.phrase("platform.table_loading"));
  EXPECT_EQ(host.log().find("hen sprint: run"), std::string::npos);

  ASSERT_TRUE(host.tickThroughLoading([&] { return host.log().find("hen sprint: run") != std::string::npos; }));
  said = host.textsOf("speak");
  auto const intro = std::find(said.begin(), said.end(), host.phrase("hen_sprint.intro_1"));
  EXPECT_NE(intro, said.end());
  EXPECT_LT(std::find(said.begin(), said.end(), host.phrase("platform.table_loading")), intro);
}

TEST(HensprintPlay, ASideViewPausesTheRunUntilThePlayerComesBack) {
  TestHost host;
  host.start();
  host.press(orv::actions::Activate);
  host.tick();
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.games")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.table_create")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.category_skill")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("hen_sprint.name")));
  host.press(orv::actions::Activate);  // skips the introduction
  host.tick();
  ASSERT_NE(host.log().find("hen sprint: run"), std::string::npos);

  // The leaderboard takes the keys for a minute: the farmer would have
  // caught a hen that stood still.
  orv_view_entered(host.handle(), 0);
  host.tick(0.05, 1200);
  EXPECT_EQ(host.log().find("hen sprint: caught"), std::string::npos);
  EXPECT_EQ(host.log().find("hen sprint: crushed"), std::string::npos);
  EXPECT_EQ(host.display().title, host.phrase("hen_sprint.name"));

  // Back in the game, the run goes on and the farmer comes.
  host.clearCalls();
  orv_view_entered(host.handle(), 1);
  ASSERT_TRUE(host.tickUntil([&] { return host.log().find("hen sprint: caught") != std::string::npos; }, 120));
}

}  // namespace
