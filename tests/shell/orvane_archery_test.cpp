// Archery in the real orvane in a pseudo-terminal that reports no key
// releases, as in xterm or tmux: the help says the bow takes two presses, a
// press draws and the next shoots, and Escape lets a drawn bow down.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "orvane_process.h"
#include "support/temp_dir.h"

namespace orv::test {
namespace {

TEST(OrvaneArchery, ASoloMatchIsPlayedWithPressesAlone) {
  TempDir home;
  Orvane orvane(home.path());
  ASSERT_TRUE(orvane.started());
  reachMainMenu(orvane);
  orvane.type(kEnter);  // play alone
  ASSERT_TRUE(orvane.waitFor(said("platform.table_create"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(said("platform.table_choose_category"))) << orvane.output();
  orvane.type(kHome);
  ASSERT_TRUE(orvane.waitFor(said("platform.category_skill"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(said("archery.game"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(said("platform.level_beginner"))) << orvane.output();
  orvane.type(kEnter);
  orvane.type(kHome);
  ASSERT_TRUE(orvane.waitFor(said("platform.table_start"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(said("archery.welcome"))) << orvane.output();
  ASSERT_TRUE(orvane.waitFor(before("archery.online_your_arrow") + "1")) << orvane.output();

  orvane.type("\x1b[1;2P");  // Shift+F1: the help
  ASSERT_TRUE(orvane.waitFor(said("archery.instructions_presses"))) << orvane.output();

  // Drawn, then let down: no pause menu, and the turn is still the player's.
  orvane.type(" ");
  std::this_thread::sleep_for(3s);
  orvane.type(kEscape);
  std::this_thread::sleep_for(500ms);
  // Drawn again and shot with the next press.
  orvane.type(" ");
  std::this_thread::sleep_for(3s);
  orvane.type(" ");
  ASSERT_TRUE(orvane.waitFor(before("archery.online_your_arrow") + "2")) << orvane.output();
  EXPECT_EQ(orvane.output().find(said("platform.pause")), std::string::npos) << orvane.output();
}

}  // namespace
}  // namespace orv::test
