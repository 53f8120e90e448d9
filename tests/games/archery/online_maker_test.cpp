// The match screen the lobby opens at an online archery table: the game
// server is its referee through the context's client, the lobby's news and
// error replies are spoken during the match, and a lost connection leads
// back to the lobby.

#include <gtest/gtest.h>

#include "api/orv.h"
#include "archery_fixture.h"
#include "frame/online_table.h"
#include "frame/menu_screen.h"
#include "games/archery/online.h"
#include "net/net_fixture.h"
#include "net/online_client.h"

namespace orv::test {
namespace {

using nlohmann::json;

void sayNews(Context& ctx, net::CasinoEvent const& e) { ctx.topVoice().say("news from " + e.who); }
std::string errorWords(Context&, net::Reply const& r, bool signedIn) {
  return std::string(signedIn ? "table error " : "error ") + r.code;
}

class ArcheryOnlineMaker : public ArcheryTest {
 protected:
  ArcheryOnlineMaker() {
    ctx.online = &client;
    client.connect("en");
    transport.opened();
    transport.text(R"({"t":"welcome"})");
    client.update(0.01);
    receive({{"t", "logged_in"}, {"name", "Ann"}, {"token", "x"}});
    receive({{"t", "casino"}});
    receive({{"t", "table"}, {"id", 2}, {"game", "archery_intermediate"}, {"host", "Ann"}, {"players", {"Ann", "Bo"}}});
    net::Reply r;
    while (client.nextReply(r)) {
    }
    net::CasinoEvent e;
    while (client.nextEvent(e)) {
    }
    transport.sent.clear();
    auto lobby = std::make_unique<MenuScreen>([] { return "casino"; }, std::vector<MenuItem>{}, 0);
    parent = lobby.get();
    ctx.push(std::move(lobby));
    ctx.push(makeArcheryOnline(ctx, parent));
    screen = ctx.screens.back().get();
  }
  ~ArcheryOnlineMaker() override {
    useLobbySpeakers({});
    ctx.screens.clear();
  }
  void receive(json const& m) { client.receive(m.dump()); }
  std::vector<std::string> sentTypes() {
    std::vector<std::string> out;
    for (auto const& s : transport.sent) out.push_back(json::parse(s).value("t", ""));
    transport.sent.clear();
    return out;
  }

  FakeTransport transport;
  net::OnlineClient client{transport};
  Screen* parent = nullptr;
  Screen* screen = nullptr;
};

TEST_F(ArcheryOnlineMaker, TheServerRefereesTheMatchOfTheTablesLevel) {
  EXPECT_EQ(screen->title(ctx), "archery_intermediate.name");
  EXPECT_FALSE(screen->quitLocal(ctx)) << "the context leaves an online table itself";
  receive({{"t", "archery_start"}, {"players", {"Ann", "Bo"}}});
  receive({{"t", "archery_round"}, {"round", 1}, {"requirement", 15}, {"order", {"Ann", "Bo"}}});
  receive({{"t", "archery_turn"}, {"player", "aNN"}, {"arrow", 1}});
  ctx.update(0.01);
  drain();
  ctx.input(Input{ORV_ACTION_ACTIVATE, true, false});
  ctx.input(Input{ORV_ACTION_ACTIVATE, false, false});
  EXPECT_EQ(sentTypes(), (std::vector<std::string>{"archery_draw", "archery_cancel"}));
}

TEST_F(ArcheryOnlineMaker, TheLobbysVoiceSpeaksDuringTheMatch) {
  // The program installs the lobby's speakers before any table is made.
  useLobbySpeakers({sayNews, errorWords});
  ctx.push(makeArcheryOnline(ctx, parent));
  receive({{"t", "said"}, {"from", "Bo"}, {"text", "hi"}});
  ctx.update(0.01);
  drain();
  EXPECT_TRUE(said("news from Bo"));
  receive({{"t", "account_error"}, {"code", "chat_too_fast"}});
  ctx.update(0.01);
  drain();
  EXPECT_TRUE(said("table error chat_too_fast"));

  // Without the lobby's voice the news waits for the lobby and an error is
  // read in the general words.
  useLobbySpeakers({});
  ctx.popTo(parent);
  ctx.push(makeArcheryOnline(ctx, parent));
  receive({{"t", "said"}, {"from", "Cy"}, {"text", "hi"}});
  receive({{"t", "account_error"}, {"code", "not_seated"}});
  ctx.update(0.01);
  drain();
  EXPECT_FALSE(said("news from Cy"));
  EXPECT_FALSE(client.events.empty());
  EXPECT_EQ(saidStarting("platform.account_"), 1);
}

TEST_F(ArcheryOnlineMaker, ALostConnectionLeadsBackToTheLobby) {
  transport.closed("gone");
  ctx.update(0.01);
  EXPECT_EQ(ctx.screens.back().get(), parent);
}

}  // namespace
}  // namespace orv::test
