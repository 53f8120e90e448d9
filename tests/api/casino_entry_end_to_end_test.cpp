// Entering the casino of a busy server through the host interface, against
// the scripted game server over a real WebSocket: sixty tables are open and
// players come and go, and the server's list of tables comes a moment
// after its answer to the sign-in. The casino's first line counts the sixty
// tables; it is never said with none.

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "api/api_instance.h"
#include "api/orv.h"
#include "base/lang.h"
#include "frame/casino_lobby.h"
#include "frame/context.h"
#include "net/online_client.h"
#include "support/server/crowd.h"
#include "support/server/game_server.h"
#include "support/server/server_link.h"
#include "support/server/server_player.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;

TEST(CasinoEntry, TheFirstLineCountsTheTablesOfABusyServerWhoseListComesLate) {
  constexpr int kTables = 60;
  GameServer server;
  TestHost host;
  ServerLink link(host, server);
  std::vector<std::unique_ptr<ServerPlayer>> hosts;
  for (int n = 1; n <= kTables; ++n) {
    std::string const name = "T" + std::to_string(n);
    server.addAccount(name, "secret1234");
    hosts.push_back(std::make_unique<ServerPlayer>(server));
    ASSERT_TRUE(hosts.back()->signIn(name, "secret1234"));
    hosts.back()->send({{"t", "create_table"}, {"game", "poker"}, {"max", 8}, {"private", false}});
    ASSERT_TRUE(server.waitFor([&] { return hosts.back()->has("table"); }, 10s));
  }
  server.addAccount("Ann", "secret1234");
  server.holdTablesAtSignIn(true);

  auto const pump = [&] {
    host.tick(0.002);
    std::this_thread::sleep_for(2ms);
  };
  auto const until = [&](std::function<bool()> const& done) { return server.waitFor(done, 10s, pump); };
  host.start();
  host.press(ORV_ACTION_ACTIVATE);
  host.tick();
  orv_display_choose(host.handle(), 1);  // play online
  ASSERT_TRUE(until([&] { return host.display().title == orv_phrase(host.handle(), "platform.account_menu"); }));
  int const ann = server.connectionCount();
  Crowd const crowd(server, Crowd::Options{});
  orv_display_choose(host.handle(), 0);  // sign in
  ASSERT_TRUE(until([&] { return !host.callsOf("show_form").empty(); }));
  char const* texts[] = {"Ann", "secret1234", ""};
  int numbers[] = {0, 0, 0};
  orv_form_done(host.handle(), host.callsOf("show_form").back().token, 1, texts, numbers);
  Context& ctx = *host.handle()->context;
  ASSERT_TRUE(until([&] { return topCasinoMenu(ctx).menu == ctx.screens.back().get(); }));
  for (int i = 0; i < 50; ++i) pump();

  auto const tablesLine = [&](int n) { return host.handle()->lang.format("platform.casino_tables", {Arg("n", n)}); };
  auto const said = [&](std::string const& text) {
    auto const spoken = host.textsOf("speak");
    return std::find(spoken.begin(), spoken.end(), text) != spoken.end();
  };
  EXPECT_FALSE(said(tablesLine(0))) << "the tables counted before their list came";
  server.sendTables(ann);
  EXPECT_TRUE(until([&] { return said(tablesLine(kTables)); }));
  EXPECT_FALSE(said(tablesLine(0)));
}

}  // namespace
}  // namespace orv::test
