// An invitation that comes while the pause menu stands over the player's
// game, end to end: it is addressed to the player, so it is said there and
// then, not held with the game's lines nor left uncounted; back in the game
// the turn is said, and the invitation not again.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "api/orv.h"
#include "frame/context.h"
#include "frame/screen.h"
#include "games/president/online.h"
#include "support/server/game_server.h"
#include "support/server/president_dealer.h"
#include "support/server/server_link.h"
#include "support/server/server_player.h"
#include "support/server/table_seat.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

TEST(InvitationUnderThePause, IsSaidThereAndNotAgainBackInTheGame) {
  GameServer server;
  TestHost host({.speech = SpeechMode::AtOnce});
  ServerLink link{host, server};
  TableSeat seat{host, server};
  server.playGame("president",
                  [] { return std::make_shared<PresidentDealer>(PresidentDealer::Options{.seats = 3, .rounds = 1}); });
  host.start();
  ASSERT_TRUE(host.tickUntil([&] { return host.display().title == seat.phrase("platform.main_menu"); }, 120));
  ASSERT_TRUE(seat.sitDown("Ann", "president", makePresidentOnline, 2));
  std::string const open = seat.opening("president.your_turn_open");
  std::string const beat = seat.opening("president.your_turn_beat");
  ASSERT_TRUE(seat.until([&] { return seat.saidSince(0, open) || seat.saidSince(0, beat); }, 60s))
      << "no turn came";
  server.addAccount("Bob", "secret");
  ServerPlayer bob(server);
  ASSERT_TRUE(bob.signIn("Bob", "secret"));
  bob.send({{"t", "create_table"}, {"game", "president"}, {"max", 8}, {"private", false}});
  ASSERT_TRUE(bob.next("table"));

  host.press(ORV_ACTION_BACK);
  Screen* const pause = seat.context().screens.back().get();
  ASSERT_NE(pause, seat.screen) << "no pause menu";
  // The pause menu's lines are said; the game goes on beneath, its lines held.
  ASSERT_TRUE(seat.until([&] { return seat.saidSince(0, seat.phrase("platform.resume")); }));
  for (int i = 0; i < 40; ++i) seat.pump();
  std::size_t const before = seat.spokenSoFar();
  bob.send({{"t", "invite"}, {"name", "Ann"}});
  std::string const invited = seat.phrase("platform.invited");  // "{name} invites you to play {game}. ..."
  std::string const end = invited.substr(invited.find("{game}") + 6);
  auto const invitations = [&] {
    Strings const all = host.textsOf("speak");
    return std::count_if(all.begin() + static_cast<long>(before), all.end(),
                         [&](std::string const& s) { return s.starts_with("Bob") && s.ends_with(end); });
  };
  ASSERT_TRUE(seat.until([&] { return invitations() == 1; }, 20s))
      << "the invitation is not said under the pause menu: " << ::testing::PrintToString(host.textsOf("speak"));
  EXPECT_EQ(seat.context().screens.back().get(), pause);

  host.press(ORV_ACTION_BACK);  // back in the game
  std::size_t const back = seat.spokenSoFar();
  ASSERT_TRUE(seat.until([&] { return seat.saidSince(back, open) || seat.saidSince(back, beat); }, 20s))
      << "the turn is not said back in the game: " << ::testing::PrintToString(host.textsOf("speak"));
  for (int i = 0; i < 20; ++i) seat.pump();
  EXPECT_EQ(invitations(), 1) << ::testing::PrintToString(host.textsOf("speak"));
}

}  // namespace
}  // namespace orv::test
