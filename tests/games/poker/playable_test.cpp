// Poker played through the host interface, as a host drives it: from the
// main menu to a local table with a bot, a move on the player's turn, the
// save command, and the saved table opened again.

#include <gtest/gtest.h>

#include <algorithm>

#include "base/json.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;

std::string phrase(TestHost& host, char const* key) { return orv_phrase(host.handle(), key); }

// The fixed start of a phrase, before its first placeholder.
std::string opening(TestHost& host, char const* key) {
  std::string const text = phrase(host, key);
  return text.substr(0, text.find('{'));
}

void choose(TestHost& host, std::string const& line) {
  auto const lines = host.display().lines;
  auto const at = std::find(lines.begin(), lines.end(), line);
  ASSERT_NE(at, lines.end()) << line;
  orv_display_choose(host.handle(), static_cast<int>(at - lines.begin()));
  host.tick();
}

bool saidStarting(TestHost& host, std::string const& start) {
  auto const said = host.textsOf("speak");
  return std::any_of(said.begin(), said.end(), [&](std::string const& s) { return s.starts_with(start); });
}

TEST(PokerPlayable, FromTheMainMenuToAMoveASaveAndBack) {
  TestHost host({.speech = orv::test::SpeechMode::AtOnce});
  host.start();
  ASSERT_TRUE(host.tickUntil([&] { return host.display().title == phrase(host, "platform.main_menu"); }));
  choose(host, phrase(host, "platform.games"));
  choose(host, phrase(host, "platform.table_create"));
  choose(host, phrase(host, "platform.category_casino"));
  choose(host, phrase(host, "poker.name"));
  host.press(18);  // one bot
  host.tick();
  choose(host, phrase(host, "platform.table_start"));
  EXPECT_EQ(host.display().title, phrase(host, "poker.name"));

  ASSERT_TRUE(host.tickUntil(
      [&] {
        return saidStarting(host, opening(host, "poker.your_turn_check")) ||
               saidStarting(host, opening(host, "poker.your_turn_call"));
      },
      600));
  host.clearCalls();
  host.press(67);  // check or call
  EXPECT_TRUE(host.tickUntil(
      [&] {
        return saidStarting(host, phrase(host, "poker.you_check")) ||
               saidStarting(host, opening(host, "poker.you_call"));
      },
      10));

  host.press(22);  // save the table and leave
  ASSERT_TRUE(host.tickUntil([&] { return host.display().title != phrase(host, "poker.name"); }, 60));
  EXPECT_TRUE(saidStarting(host, phrase(host, "poker.local_saved")));
  auto const games = orv::parseJson(orv::test::readFile(host.dataDir() / "games.json"));
  auto const& saved = games["poker"]["saved"];
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0]["table"]["game"]["seats"].size(), 2u);
  EXPECT_EQ(saved[0]["table"]["characters"].size(), 2u);

  host.clearCalls();
  choose(host, phrase(host, "platform.table_resume"));
  EXPECT_EQ(host.display().title, phrase(host, "poker.name"));
  ASSERT_TRUE(host.tickUntil([&] { return saidStarting(host, opening(host, "poker.resumed")); }));
  EXPECT_EQ(host.log().find("failed"), std::string::npos);
}

}  // namespace
