// Hensprint as a player reaches it: from the main menu through the host
// interface, a hop forward, and quitting from the pause menu.

#include <gtest/gtest.h>

#include <algorithm>

#include "frame/input.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;

std::string phrase(TestHost& host, char const* key) { return orv_phrase(host.handle(), key); }

// Moves to the menu line that reads `text` and chooses it.
void choose(TestHost& host, std::string const& text) {
  auto d = host.display();
  auto it = std::find(d.lines.begin(), d.lines.end(), text);
  ASSERT_NE(it, d.lines.end()) << text << " in " << d.title;
  int index = static_cast<int>(it - d.lines.begin());
  host.press(orv::actions::First);
  for (int i = 0; i < index; ++i) host.press(orv::actions::Down);
  host.press(orv::actions::Activate);
  host.tick();
}

TEST(HensprintPlay, StartedFromTheMenusItRunsAndHops) {
  TestHost host;
  host.start();
  host.press(orv::actions::Activate);
  host.tick();
  ASSERT_EQ(host.display().title, phrase(host, "platform.main_menu"));

  choose(host, phrase(host, "platform.games"));
  choose(host, phrase(host, "platform.table_create"));
  choose(host, phrase(host, "platform.category_skill"));
  choose(host, phrase(host, "hen_sprint.name"));
  EXPECT_EQ(host.display().title, phrase(host, "hen_sprint.name"));

  host.press(orv::actions::Activate);  // skips the introduction
  host.tick();
  EXPECT_NE(host.log().find("hen sprint: run"), std::string::npos);
  host.press(orv::actions::Up);  // hops when the key is let go
  host.tick(0.01, 30);
  EXPECT_NE(host.log().find("hen sprint: row 1, score"), std::string::npos);

  host.press(orv::actions::Back);
  host.tick();
  EXPECT_EQ(host.display().title, phrase(host, "platform.pause"));
}

}  // namespace
