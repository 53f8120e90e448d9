// An online poker table end to end: the core through its host interface, a
// real WebSocket to the scripted game server, whose dealer runs our own
// engine and bots. The screen is pushed as the lobby's table menu pushes it
// when the table's first poker message arrives.

#include <gtest/gtest.h>

#include <thread>

#include "api/api_instance.h"
#include "api/orv.h"
#include "base/lang.h"
#include "frame/context.h"
#include "frame/input.h"
#include "games/poker/online.h"
#include "net/online_client.h"
#include "support/server/game_server.h"
#include "support/server/poker_dealer.h"
#include "support/server/server_link.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;

// Only a failing test waits this long: the game's pace is the core's time.
constexpr auto kPatience = 120s;

TEST(OnlinePokerEndToEnd, TwoHandsAgainstTheServersBotUntilTheGameEnds) {
  GameServer server;
  server.playGame("poker", [] {
    auto dealer = std::make_shared<PokerDealer>(poker::Settings{}, 1, 9);
    dealer->mostHands = 2;
    return dealer;
  });
  server.addAccount("Ann", "secret");
  TestHost host({.speech = SpeechMode::AtOnce});
  ServerLink link(host, server);
  host.start();
  net::OnlineClient& online = *host.handle()->online;
  Lang const& lang = host.handle()->lang;
  Context& ctx = *host.handle()->context;

  // The player calls or checks whenever the turn is announced.
  std::size_t answered = 0;
  auto turns = [&] {
    auto const all = host.textsOf("speak");
    std::string const start = lang.get("poker.your_turn_check");
    return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](std::string const& t) {
      return t == start || t.starts_with(lang.get("poker.your_turn_call").substr(0, 10));
    }));
  };
  // The core's time never outruns the network's (a loaded machine).
  PacedClock paced;
  auto pump = [&] {
    host.tick(paced.step());
    if (turns() > answered) {
      ++answered;
      host.press(ORV_ACTION_POKER_CHECK_CALL);
    }
    std::this_thread::sleep_for(1ms);
  };
  auto until = [&](std::function<bool()> const& done) { return server.waitFor(done, kPatience, pump); };

  online.connect("en");
  ASSERT_TRUE(until([&] { return online.status == net::Status::Connected; }));
  online.login("Ann", "secret", false);
  ASSERT_TRUE(until([&] { return online.loggedIn; }));
  online.createTable("poker", 8, false);
  ASSERT_TRUE(until([&] { return online.atTable; }));
  online.startTable();
  ASSERT_TRUE(until([&] { return !online.gameEvents.empty(); }));
  // Past the welcome first: left under the table, its introduction would
  // end in core time and put the main menu over the table, which then no
  // longer hears the keys (a loaded machine reached that point sooner).
  // It ends by itself too, as the core's time follows the clock: on a loaded
  // machine it may be over already, and the key would open the main menu's
  // first entry.
  if (orv_display_title(host.handle()) != lang.get("platform.main_menu")) host.press(actions::Activate);
  host.tick();
  ASSERT_EQ(ctx.screens.size(), 1u);
  ASSERT_EQ(orv_display_title(host.handle()), lang.get("platform.main_menu"));
  ctx.push(makePokerOnline(ctx, ctx.screens.back().get()));
  Screen const* table = ctx.screens.back().get();

  ASSERT_TRUE(until([&] { return ctx.screens.back().get() != table; }));
  EXPECT_GE(answered, 1u);
  EXPECT_FALSE(server.received("poker_act").empty());
  auto const all = host.textsOf("speak");
  auto const heard = [&](std::string const& text) { return std::find(all.begin(), all.end(), text) != all.end(); };
  EXPECT_TRUE(heard(lang.format("poker.hand_you", {Arg("n", 1)})) ||
              heard(lang.format("poker.hand", {Arg("n", 1), Arg("name", "Bot 1")})));
  EXPECT_TRUE(online.atTable);  // the game ended, the table stays
}

}  // namespace
}  // namespace orv::test
