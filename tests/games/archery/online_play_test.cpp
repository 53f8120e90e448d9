// Archery at a table of the scripted game server, over a real WebSocket:
// the server's scripted match gives the player three arrows; the player
// draws, aims and releases each, and the match screen goes after the end
// and its places have been said.

#include <gtest/gtest.h>

#include "frame/input.h"
#include "games/archery/online.h"
#include "support/server/archery_script.h"
#include "support/server/table_seat.h"

namespace orv::test {
namespace {

TEST(ArcheryOnlinePlay, AMatchAtTheServersTableFromTheFirstArrowToTheEnd) {
  GameServer server;
  server.playGame("archery", [] {
    return std::make_shared<ArcheryScript>(ArcheryScript::Options{.points = {10, 8, 6}, .requirement = 15});
  });
  TestHost host({.speech = SpeechMode::AtOnce});
  ServerLink link(host, server);
  host.start();
  TableSeat seat(host, server);
  ASSERT_TRUE(seat.sitDown("Ann", "archery", makeArcheryOnline));

  std::string const myArrow = seat.opening("archery.online_your_arrow");
  std::size_t from = 0;
  for (int arrow = 1; arrow <= 3; ++arrow) {
    SCOPED_TRACE(arrow);
    ASSERT_TRUE(seat.until([&] { return seat.saidSince(from, myArrow); }));
    from = seat.spokenSoFar();
    host.down(7);
    host.tick(0.05, 30);  // the draw, then a moment of aiming
    host.up(7);
    ASSERT_TRUE(seat.until([&] { return server.received("archery_shoot").size() == static_cast<std::size_t>(arrow); }));
  }
  ASSERT_TRUE(seat.until([&] { return !seat.screenShown(); }));
  EXPECT_EQ(server.received("archery_draw").size(), 3u);
  EXPECT_EQ(server.received("archery_aim").size(), 3u);
  for (auto const& shot : server.received("archery_shoot")) EXPECT_GT(shot.value("elapsed", 0.0), 0.0);
  EXPECT_TRUE(seat.saidSince(0, seat.opening("platform.leaderboard_place")));
}

TEST(ArcheryOnlinePlay, GivingUpIsTheLastWordOfTheMatchForThePlayer) {
  GameServer server;
  server.playGame("archery", [] {
    return std::make_shared<ArcheryScript>(ArcheryScript::Options{.points = {10}, .requirement = 15});
  });
  TestHost host({.speech = SpeechMode::AtOnce});
  ServerLink link(host, server);
  host.start();
  TableSeat seat(host, server);
  ASSERT_TRUE(seat.sitDown("Ann", "archery", makeArcheryOnline, 1));

  std::string const myArrow = seat.opening("archery.online_your_arrow");
  ASSERT_TRUE(seat.until([&] { return seat.saidSince(0, myArrow); }));
  // The pause menu's give-up line, below Resume and Settings.
  host.press(actions::Back);
  std::size_t const from = seat.spokenSoFar();
  host.tick();
  ASSERT_GE(host.display().lines.size(), 3u);
  EXPECT_EQ(host.display().lines[1], host.phrase("platform.settings"));
  host.press(actions::Down);
  host.press(actions::Down);
  host.press(actions::Activate);
  ASSERT_TRUE(seat.until([&] { return seat.saidSince(from, seat.phrase("archery.online_gave_up_me")); }));
  ASSERT_EQ(server.received("archery_quit").size(), 1u);
  ASSERT_TRUE(seat.until([&] { return !seat.screenShown(); }));
  EXPECT_FALSE(seat.saidSince(from, myArrow)) << "no turn of the player's is told after giving up";
  EXPECT_FALSE(seat.saidSince(from, seat.opening("platform.leaderboard_place"))) << "a forfeit has no place";
}

}  // namespace
}  // namespace orv::test
