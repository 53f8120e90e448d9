// Hensprint as a player reaches it: from the main menu through the host
// interface, a hop forward, and quitting from the pause menu.

#include <gtest/gtest.h>

#include <algorithm>

#include "frame/input.h"
#include "support/test_host.h"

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

}  // namespace
