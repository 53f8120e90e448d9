// An online blackjack table end to end: the core through its host interface,
// a real WebSocket to the scripted game server, the server playing a
// scripted hand. The screen is pushed as the lobby's table menu pushes it
// when the table's first blackjack message arrives.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "api/api_instance.h"
#include "base/lang.h"
#include "frame/context.h"
#include "frame/input.h"
#include "games/cards/card_names.h"
#include "games/blackjack/online.h"
#include "net/online_client.h"
#include "support/server/blackjack_script.h"
#include "support/server/game_server.h"
#include "support/server/server_link.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Only a failing test waits this long: the game's pace is the core's time.
constexpr auto kPatience = 120s;

// The scripted hand from its call for bets to the stand: a bet of 10, a
// hit (a four: 20), the stand.
template <class Until, class Expect, class Spoke>
void betHitAndStand(TestHost& host, Lang const& lang, Until until, Expect expect, Spoke spoke) {
  ASSERT_TRUE(until([&] { return spoke(lang.format("blackjack.online_round", {Arg("n", 1), Arg("bet", 10)})); }));
  host.press(actions::Activate);
  auto const bet = expect("bj_bet");
  ASSERT_TRUE(bet);
  EXPECT_EQ((*bet)["amount"], 10);
  ASSERT_TRUE(until([&] { return spoke(lang.format("blackjack.online_you_bet", {Arg("n", 10)})); }));
  ASSERT_TRUE(until([&] {
    auto const all = host.textsOf("speak");
    return !all.empty() && all.back().ends_with(lang.get("blackjack.your_turn"));
  }));
  host.press(actions::Select);
  ASSERT_TRUE(expect("bj_hit"));
  ASSERT_TRUE(until([&] {
    return spoke(
        lang.format("blackjack.you_draw", {Arg("card", blackjack::cardName(lang, {4, 3})), Arg("total", "20")}));
  }));
  host.press(actions::Activate);
  ASSERT_TRUE(expect("bj_stand"));
}

// Ann signed in over a real WebSocket at a table of the scripted server
// whose game has begun.
template <class Until>
void startedTable(TestHost& host, GameServer& server, std::shared_ptr<BlackjackScript> script, Until until) {
  server.playGame("blackjack", [script] { return script; });
  host.start();
  net::OnlineClient& online = *host.handle()->online;
  online.connect("en");
  ASSERT_TRUE(until([&] { return online.status == net::Status::Connected; }));
  online.login("Ann", "secret", false);
  ASSERT_TRUE(until([&] { return online.loggedIn; }));
  online.createTable("blackjack", 8, false);
  ASSERT_TRUE(until([&] { return online.atTable; }));
  online.startTable();
  ASSERT_TRUE(until([&] { return !online.gameEvents.empty(); }));
}

// Ann signed in over a real WebSocket at a table of the scripted server
// whose game has begun; the core's time never outruns the network's (a
// loaded machine).
class OnlineBlackjackEndToEnd : public ::testing::Test {
 protected:
  OnlineBlackjackEndToEnd() { server.addAccount("Ann", "secret"); }

  void atStartedTable(std::shared_ptr<BlackjackScript> script) {
    startedTable(host, server, std::move(script), [this](std::function<bool()> const& done) { return until(done); });
  }

  void pump() {
    host.tick(paced.step());
    std::this_thread::sleep_for(1ms);
  }
  bool until(std::function<bool()> const& done) {
    return server.waitFor(done, kPatience, [this] { pump(); });
  }
  bool spoke(std::string const& text) {
    auto const all = host.textsOf("speak");
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  std::optional<json> expect(char const* type) { return server.expect(type, {}, kPatience, [this] { pump(); }); }

  net::OnlineClient& online() { return *host.handle()->online; }
  Lang const& lang() { return host.handle()->lang; }
  Context& ctx() { return *host.handle()->context; }

  GameServer server;
  TestHost host{{.speech = SpeechMode::AtOnce}};
  ServerLink link{host, server};
  PacedClock paced;
};

TEST_F(OnlineBlackjackEndToEnd, AHandAtAServersTableFromTheBetToTheWayOut) {
  atStartedTable(std::make_shared<BlackjackScript>(BlackjackScript::oneHand("Ann")));
  if (HasFatalFailure()) return;
  net::OnlineClient& online = this->online();
  Lang const& lang = this->lang();
  Context& ctx = this->ctx();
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
  ctx.push(makeBlackjackOnline(ctx, ctx.screens.back().get()));
  Screen const* table = ctx.screens.back().get();

  betHitAndStand(
      host, lang, [this](std::function<bool()> const& done) { return until(done); },
      [this](char const* type) { return expect(type); }, [this](std::string const& text) { return spoke(text); });
  if (HasFatalFailure()) return;
  ASSERT_TRUE(until([&] { return spoke(lang.format("blackjack.win", {Arg("n", 10)})); }));
  EXPECT_TRUE(spoke(lang.format("blackjack.balance", {Arg("balance", 1010)})));
  ASSERT_TRUE(until([&] { return spoke(lang.format("blackjack.online_round", {Arg("n", 2), Arg("bet", 10)})); }));

  // The way out: the pause menu's leave line.
  host.press(actions::Back);
  host.press(actions::Down);
  host.press(actions::Activate);
  ASSERT_TRUE(expect("leave_table"));
  ASSERT_TRUE(until([&] { return ctx.screens.back().get() != table; }));
  EXPECT_FALSE(online.atTable);
}

// The hand dealt is said once: the turn that follows at once opens with
// "Your turn." alone, as nothing was said of the hand in between.
TEST_F(OnlineBlackjackEndToEnd, TheHandDealtIsSaidOnceBeforeTheTurnThatFollowsIt) {
  atStartedTable(std::make_shared<BlackjackScript>(BlackjackScript::oneHand("Ann")));
  if (HasFatalFailure()) return;
  Lang const& lang = this->lang();
  Context& ctx = this->ctx();
  if (orv_display_title(host.handle()) != lang.get("platform.main_menu")) host.press(actions::Activate);
  host.tick();
  ctx.push(makeBlackjackOnline(ctx, ctx.screens.back().get()));
  ASSERT_TRUE(until([&] { return spoke(lang.format("blackjack.online_round", {Arg("n", 1), Arg("bet", 10)})); }));
  host.press(actions::Activate);
  ASSERT_TRUE(until([&] {
    auto const all = host.textsOf("speak");
    return !all.empty() && all.back().ends_with(lang.get("blackjack.your_turn"));
  }));
  for (int i = 0; i < 20; ++i) pump();
  auto const heard = host.textsOf("speak");
  std::string const ten = blackjack::cardName(lang, {10, 0});
  EXPECT_EQ(std::count_if(heard.begin(), heard.end(),
                          [&](std::string const& text) { return text.find(ten) != std::string::npos; }),
            1)
      << ::testing::PrintToString(heard);
}

// Leaving at once after standing, by the pause menu or by the table key:
// the dealer's play and what the hand won were decided before the key, and
// are said once after it, before the dealer's goodbye; the next hand's
// call for bets is not said. Speech is reported by the test, so that the
// results are still waiting when the key comes.
TEST_F(OnlineBlackjackEndToEnd, LeavingRightAfterStandingSaysTheResultOnce) {
  for (bool const byTableKey : {false, true}) {
    SCOPED_TRACE(byTableKey ? "the table key" : "the pause menu");
    GameServer server;
    server.addAccount("Ann", "secret");
    TestHost host{{.speech = SpeechMode::Later}};
    ServerLink link{host, server};
    PacedClock paced;
    std::string const stands = host.handle()->lang.format("blackjack.you_stand", {Arg("total", "20")});
    bool finishing = true;
    auto const spoke = [&](std::string const& text) {
      auto const all = host.textsOf("speak");
      return std::find(all.begin(), all.end(), text) != all.end();
    };
    auto const pump = [&] {
      // Held once the stand is being said: what follows stays unheard.
      if (finishing && !spoke(stands)) host.finishSpeech();
      host.tick(paced.step());
      std::this_thread::sleep_for(1ms);
    };
    auto const until = [&](std::function<bool()> const& done) { return server.waitFor(done, kPatience, pump); };
    auto const expect = [&](char const* type) { return server.expect(type, {}, kPatience, pump); };
    startedTable(host, server, std::make_shared<BlackjackScript>(BlackjackScript::oneHand("Ann")), until);
    if (HasFatalFailure()) return;
    net::OnlineClient& online = *host.handle()->online;
    Lang const& lang = host.handle()->lang;
    Context& ctx = *host.handle()->context;
    if (orv_display_title(host.handle()) != lang.get("platform.main_menu")) host.press(actions::Activate);
    host.tick();
    ASSERT_EQ(orv_display_title(host.handle()), lang.get("platform.main_menu"));
    ctx.push(makeBlackjackOnline(ctx, ctx.screens.back().get()));
    Screen const* table = ctx.screens.back().get();

    std::string const nextHand = lang.format("blackjack.online_round", {Arg("n", 2), Arg("bet", 10)});
    std::string const win = lang.format("blackjack.win", {Arg("n", 10)});
    std::string const balance = lang.format("blackjack.balance", {Arg("balance", 1010)});
    betHitAndStand(host, lang, until, expect, spoke);
    if (HasFatalFailure()) return;
    // The hand is settled at the table, its lines still waiting.
    ASSERT_TRUE(until([&] { return spoke(stands) && ctx.speech->willSay(balance); }));
    ASSERT_FALSE(spoke(win));
    std::size_t const before = host.textsOf("speak").size();
    if (byTableKey) {
      host.press(actions::TableKey);
      host.press(actions::Up);  // from No to Yes
      host.press(actions::Activate);
    } else {
      host.press(actions::Back);
      host.press(actions::Down);
      host.press(actions::Activate);
    }
    finishing = false;
    auto const after = [&] {
      auto const all = host.textsOf("speak");
      return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())),
                                      all.end());
    };
    // Heard from here on, one line at a time.
    auto const drain = [&] {
      host.finishSpeech();
      host.tick(paced.step());
      std::this_thread::sleep_for(1ms);
    };
    ASSERT_TRUE(server.expect("leave_table", {}, kPatience, drain));
    ASSERT_TRUE(server.waitFor([&] { return ctx.screens.back().get() != table; }, kPatience, drain));
    for (int i = 0; i < 50; ++i) drain();
    auto const heard = after();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), win), 1) << ::testing::PrintToString(heard);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), balance), 1) << ::testing::PrintToString(heard);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), nextHand), 0) << ::testing::PrintToString(heard);
    EXPECT_FALSE(online.atTable);
  }
}

// A server that deals a thousand cards into one hand: the deal is dropped
// whole (once read as one line of 14,000 bytes for 13 minutes), and the
// deal that follows is heard at once.
TEST_F(OnlineBlackjackEndToEnd, ADealOfAThousandCardsIsRefusedAndTheNextHeard) {
  json const ten{10, 0}, six{6, 1}, nine{9, 2};
  auto script = std::make_shared<BlackjackScript>(std::vector<BlackjackScript::Step>{
      BlackjackScript::send({{{"t", "bj_balance"}, {"balance", 1000}},
                             {{"t", "bj_round"}, {"hand", 1}, {"players", {"Ann"}}}}),
      BlackjackScript::after(
          "bj_bet",
          {{{"t", "bj_bet"}, {"player", "Ann"}, {"amount", 10}, {"balance", 990}},
           {{"t", "bj_deal"},
            {"hand", 1},
            {"players", {{{"player", "Ann"}, {"cards", json(std::vector<json>(1000, ten))}, {"bet", 10}}}},
            {"dealer", nine}},
           {{"t", "bj_deal"}, {"hand", 1}, {"players", {{{"player", "Ann"}, {"cards", {ten, six}}, {"bet", 10}}}}, {"dealer", nine}}}),
  });
  atStartedTable(script);
  if (HasFatalFailure()) return;
  Lang const& lang = this->lang();
  Context& ctx = this->ctx();
  host.press(actions::Activate);
  host.tick();
  ctx.push(makeBlackjackOnline(ctx, ctx.screens.back().get()));
  ASSERT_TRUE(until([&] { return spoke(lang.format("blackjack.online_round", {Arg("n", 1), Arg("bet", 10)})); }));
  host.press(actions::Activate);
  // The second deal: ten and six, sixteen.
  ASSERT_TRUE(until([&] {
    auto const all = host.textsOf("speak");
    return std::any_of(all.begin(), all.end(), [](std::string const& t) { return t.find("16") != std::string::npos; });
  }));
  EXPECT_NE(host.log().find("blackjack: bj_deal dropped: players[0].cards holds 1000, more than 2"), std::string::npos);
  for (auto const& text : host.textsOf("speak")) EXPECT_LT(text.size(), 400u) << text.substr(0, 200);
}

}  // namespace
}  // namespace orv::test
