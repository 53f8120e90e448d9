// President at a table of the scripted game server, over a real WebSocket:
// the server runs our own rules with three bots beside the player, the
// player lays a group each time the turn is announced, and the table's
// screen goes when the round, and with it the game, is over.

#include <gtest/gtest.h>

#include "api/orv.h"
#include "games/president/online.h"
#include "net/online_client.h"
#include "support/server/president_dealer.h"
#include "support/server/table_seat.h"

namespace orv::test {
namespace {

TEST(PresidentOnlinePlay, ARoundAtTheServersTableFromTheDealToTheEnd) {
  GameServer server;
  server.playGame("president",
                  [] { return std::make_shared<PresidentDealer>(PresidentDealer::Options{.seats = 4, .rounds = 1}); });
  TestHost host({.speech = SpeechMode::AtOnce});
  ServerLink link(host, server);
  host.start();
  TableSeat seat(host, server);
  ASSERT_TRUE(seat.sitDown("Ann", "president", makePresidentOnline));

  std::string const open = seat.opening("president.your_turn_open");
  std::string const beat = seat.opening("president.your_turn_beat");
  ASSERT_TRUE(seat.until([&] { return seat.saidSince(0, seat.opening("president.you_have")); }));
  std::size_t from = 0;
  int turns = 0;
  while (seat.screenShown()) {
    ASSERT_TRUE(
        seat.until([&] { return !seat.screenShown() || seat.saidSince(from, open) || seat.saidSince(from, beat); }));
    if (!seat.screenShown()) break;
    from = seat.spokenSoFar();
    host.press(ORV_ACTION_PRESIDENT_LAY);
    ++turns;
    ASSERT_LT(turns, 60);
  }
  EXPECT_GT(turns, 0);
  auto const acts = server.received("president_act");
  EXPECT_EQ(acts.size(), static_cast<std::size_t>(turns)) << "every announced turn was played, none refused";
  for (auto const& act : acts) EXPECT_EQ(act.value("move", ""), "play");
  EXPECT_TRUE(seat.saidSince(0, seat.opening("president.round_end")));
  EXPECT_FALSE(seat.online().table.playing);
  EXPECT_EQ(host.log().find("dropped"), std::string::npos);
}

}  // namespace
}  // namespace orv::test
