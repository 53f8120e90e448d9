// The real orvane playing online against the scripted game server: the
// main menu's "Play online", an account made through the terminal's line
// by line forms, its recovery key, the casino, the friends view, and after
// a restart the remembered session that leads straight back to the casino.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "orvane_process.h"
#include "support/server/game_server.h"
#include "support/temp_dir.h"

namespace orv::test {
namespace {

// The phrase with its "{name}" filled, as printed.
std::string named(char const* key, std::string const& name) {
  std::string text = phrase(key);
  if (auto at = text.find("{name}"); at != std::string::npos) text.replace(at, 6, name);
  return text;
}

// The text of a phrase up to its first placeholder.
std::string before(char const* key) {
  std::string const text = phrase(key);
  return text.substr(0, text.find('{'));
}

void toOnline(Orvane& orvane) {
  reachMainMenu(orvane);
  orvane.type(kDown);
  ASSERT_TRUE(orvane.waitFor(said("platform.online"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(said("platform.online_connecting"))) << orvane.output();
}

TEST(OrvaneOnline, RegistersHearsTheKeyAndResumesAfterARestart) {
  TempDir home;
  GameServer server;
  std::vector<std::string> const args{"--no-speech-dispatcher", "--server", server.url()};
  {
    Orvane orvane(home.path(), args);
    toOnline(orvane);
    ASSERT_TRUE(orvane.waitFor(said("platform.account_menu"))) << orvane.output();
    orvane.type(kDown);
    ASSERT_TRUE(orvane.waitFor(said("platform.register"))) << orvane.output();
    orvane.type(kEnter);
    ASSERT_TRUE(orvane.waitFor(phrase("platform.field_name") + ": ")) << orvane.output();
    orvane.type("Zoe\r");
    ASSERT_TRUE(orvane.waitFor(phrase("platform.field_password") + ": ")) << orvane.output();
    orvane.type("password1\r");
    ASSERT_TRUE(orvane.waitFor(phrase("platform.field_confirm") + ": ")) << orvane.output();
    orvane.type("password1\r");
    ASSERT_TRUE(orvane.waitFor(phrase("platform.field_remember"))) << orvane.output();
    orvane.type("\r");  // keeps the box ticked

    ASSERT_TRUE(orvane.waitFor(before("platform.account_created"))) << orvane.output();
    ASSERT_TRUE(orvane.waitFor(said("platform.recovery_repeat"))) << orvane.output();
    std::string key;
    for (auto const& m : server.transcript()) {
      auto const j = nlohmann::json::parse(m.data, nullptr, false);
      if (!m.fromClient && j.is_object() && j.value("t", "") == "registered") key = j.value("recovery", "");
    }
    ASSERT_EQ(key.size(), 16u);
    std::string const grouped = key.substr(0, 4) + "-" + key.substr(4, 4) + "-" + key.substr(8, 4) + "-" + key.substr(12);
    EXPECT_NE(orvane.output().find(key.substr(0, 1) + " " + key.substr(1, 1)), std::string::npos) << "spelled";
    EXPECT_TRUE(std::filesystem::exists(home / "data" / "orvane" / named("platform.recovery_file", "Zoe")));

    orvane.type(kDown);
    ASSERT_TRUE(orvane.waitFor(said("platform.continue"))) << orvane.output();
    orvane.type(kEnter);
    ASSERT_TRUE(orvane.waitFor(before("platform.casino_title") + "Zoe")) << orvane.output();

    // The friends view, and back to the casino with Escape.
    orvane.type("\x1b" "4");
    ASSERT_TRUE(orvane.waitFor(phrase("platform.view_friends") + ", " + phrase("platform.friends_section")))
        << orvane.output();
    orvane.type(kEscape);
    ASSERT_TRUE(orvane.waitFor(said("platform.view_game"))) << orvane.output();

    orvane.type("\x03");
    EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
    std::string const log = readFile(home / "data" / "orvane" / "debug.txt");
    EXPECT_EQ(log.find(grouped), std::string::npos);
    EXPECT_EQ(log.find(key), std::string::npos);
  }
  {
    Orvane orvane(home.path(), args);
    toOnline(orvane);
    ASSERT_TRUE(orvane.waitFor(before("platform.casino_title") + "Zoe")) << orvane.output();
    EXPECT_EQ(orvane.output().find(said("platform.account_menu")), std::string::npos) << "resumed, no sign-in";
    EXPECT_EQ(server.received("resume").size(), 1u);
    orvane.type(kEscape);  // leave the casino: back to the main menu, on its line
    ASSERT_TRUE(orvane.waitFor(said("platform.online"))) << orvane.output();
    orvane.type("\x03");
    EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
  }
}

}  // namespace
}  // namespace orv::test
