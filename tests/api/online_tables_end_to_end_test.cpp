// Online tables through the host interface against the scripted game server
// over a real WebSocket, with a second person in the casino: joining and
// leaving, making a table with a bot and starting it, invitations both
// ways, a ban from the table, and a station shared with the table.

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/api_instance.h"
#include "api/orv.h"
#include "frame/casino_lobby.h"
#include "lobby/game_routes.h"
#include "lobby/table_menu.h"
#include "net/online_client.h"
#include "streams/stream_player.h"
#include "support/radio_audio.h"
#include "support/server/blackjack_script.h"
#include "support/server/game_server.h"
#include "support/server/poker_dealer.h"
#include "support/server/server_link.h"
#include "support/server/server_player.h"
#include "support/server/table_scripts.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using nlohmann::json;

constexpr int kLobbyTables = 0;
constexpr int kLobbyNewTable = 1;

class OnlineTables : public ::testing::Test {
 protected:
  OnlineTables() {
    server.addAccount("Ann", "secret1234");
    server.addAccount("Bob", "secret1234");
  }
  ~OnlineTables() override {
    // The station's thread ends before the test's answers to it go.
    if (host.handle()->streams) host.handle()->streams->stop();
    restoreGameRoutes();
  }

  net::OnlineClient& client() { return *host.handle()->online; }
  Context& ctx() { return *host.handle()->context; }
  Screen* top() { return ctx().screens.back().get(); }

  void pump() {
    host.tick(0.002);
    std::this_thread::sleep_for(2ms);
  }
  bool until(std::function<bool()> const& done) { return server.waitFor(done, 10s, [this] { pump(); }); }
  bool said(std::string const& text) {
    return until([&] {
      auto const spoken = host.textsOf("speak");
      return std::find(spoken.begin(), spoken.end(), text) != spoken.end();
    });
  }
  bool inCasino() {
    return until([&] { return topCasinoMenu(ctx()).menu == top(); });
  }
  bool atTableMenu() {
    return until([&] { return dynamic_cast<TableMenu*>(top()) != nullptr; });
  }
  // The line of the display whose text begins with `start`; -1 when none.
  // The display after a frame, which rebuilds it.
  DisplaySnapshot shown() {
    host.tick(0.002);
    return host.display();
  }
  int lineStarting(std::string const& start) {
    auto const lines = shown().lines;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(start, 0) == 0) return static_cast<int>(i);
    return -1;
  }

  // From the main menu into the casino as Ann.
  void enterCasino() {
    host.start();
    host.press(actions::Activate);
    host.tick();
    orv_display_choose(host.handle(), 1);
    ASSERT_TRUE(until([&] { return host.display().title == orv_phrase(host.handle(), "platform.account_menu"); }));
    orv_display_choose(host.handle(), 0);  // sign in
    ASSERT_TRUE(until([&] { return !host.callsOf("show_form").empty(); }));
    void* const token = host.callsOf("show_form").back().token;
    char const* texts[] = {"Ann", "secret1234", ""};
    int numbers[] = {0, 0, 0};
    orv_form_done(host.handle(), token, 1, texts, numbers);
    ASSERT_TRUE(inCasino());
  }
  // Ann makes a poker table through the choosers and sits at it.
  void makePokerTable() {
    orv_display_choose(host.handle(), kLobbyNewTable);
    int const casino = lineStarting(orv_phrase(host.handle(), "platform.category_casino"));
    ASSERT_GE(casino, 0);
    orv_display_choose(host.handle(), casino);
    int const poker = lineStarting(orv_phrase(host.handle(), "poker.name"));
    ASSERT_GE(poker, 0);
    orv_display_choose(host.handle(), poker);
    ASSERT_TRUE(atTableMenu());
    ASSERT_EQ(ctx().screens.size(), 4u);  // main menu, connection, casino, table
  }
  // Bob, a second person, in the casino.
  ServerPlayer& bob() {
    if (!bob_) {
      bob_ = std::make_unique<ServerPlayer>(server);
      EXPECT_TRUE(bob_->signIn("Bob", "secret1234"));
    }
    return *bob_;
  }
  void bobJoinsAnnsTable() {
    int const id = client().table.id;
    bob().send({{"t", "join_table"}, {"id", id}, {"code", ""}});
    ASSERT_TRUE(bob().next("table"));
    ASSERT_TRUE(until([&] { return client().table.players.size() == 2; }));
  }

  GameServer server;
  TestHost host{{.speech = SpeechMode::AtOnce}};
  ServerLink link{host, server};
  std::unique_ptr<ServerPlayer> bob_;
};

TEST_F(OnlineTables, JoinAnOpenTableThenLeaveItBackToTheLobby) {
  bob().send({{"t", "create_table"}, {"game", "poker"}, {"max", 4}, {"private", false}});
  ASSERT_TRUE(bob().next("table"));
  enterCasino();
  ASSERT_TRUE(until([&] { return client().tables.size() == 1; }));
  orv_display_choose(host.handle(), kLobbyTables);
  ASSERT_TRUE(until([&] { return lineStarting("Bob") == 0; })) << testing::PrintToString(shown().lines);
  orv_display_choose(host.handle(), 0);
  ASSERT_TRUE(atTableMenu());
  EXPECT_EQ(shown().title.rfind("Bob", 0), 0u) << shown().title;
  EXPECT_EQ(ctx().screens.size(), 4u) << "the table took the list's place";
  EXPECT_EQ(bob().next("table")->at("players"), json({"Bob", "Ann"}));

  host.press(actions::Back);
  ASSERT_TRUE(inCasino());
  EXPECT_FALSE(client().atTable);
  EXPECT_EQ(bob().next("table")->at("players"), json({"Bob"}));
}

TEST_F(OnlineTables, MakeATableAddABotStartAndLeave) {
  enterCasino();
  makePokerTable();
  host.press(ORV_ACTION_ADD_BOT);
  ASSERT_TRUE(until([&] { return client().table.players == Strings{"Ann", "Bot 1"}; }));

  // Without the game's row its first message is dropped.
  useGameRoutes({}, {});
  server.respond("start_table", [](int, json const&) {
    return std::vector<json>{{{"t", "poker_view"}, {"hand", 1}}};
  });
  orv_display_choose(host.handle(), 0);  // start
  ASSERT_TRUE(server.expect("start_table", {}, 10s, [this] { pump(); }));
  ASSERT_TRUE(until([&] {
    return host.log().find("online: a game message of no game: poker_view") != std::string::npos;
  }));
  EXPECT_NE(dynamic_cast<TableMenu*>(top()), nullptr);

  host.press(actions::Back);
  ASSERT_TRUE(inCasino());
}

// Each game's first message at the table opens its online screen through
// the program's own rows; leaving the table takes the player back to the
// casino from under the game.
class GameTables : public OnlineTables, public ::testing::WithParamInterface<char const*> {};

TEST_P(GameTables, TheFirstMessageOpensTheGamesScreenAndLeavingReturnsToTheCasino) {
  std::string const game = GetParam();
  playPresidentHangmanAndArchery(server);
  server.playGame("blackjack", [] { return std::make_shared<BlackjackScript>(); });
  server.playGame("poker", [] { return std::make_shared<PokerDealer>(poker::Settings{}, 1); });
  enterCasino();
  client().createTable(game, 4, false);
  ASSERT_TRUE(atTableMenu());
  Screen* const table = top();
  std::size_t const spoken = host.textsOf("speak").size();
  orv_display_choose(host.handle(), 0);  // start
  ASSERT_TRUE(until([&] { return top() != table && ctx().screens.size() == 5; })) << game;
  EXPECT_EQ(dynamic_cast<TableMenu*>(top()), nullptr);
  ASSERT_TRUE(until([&] { return host.textsOf("speak").size() > spoken + 1; })) << game;
  EXPECT_EQ(host.log().find("a game message of no game"), std::string::npos);

  client().leaveTable();
  ASSERT_TRUE(inCasino()) << game;
  EXPECT_FALSE(client().atTable);
}

INSTANTIATE_TEST_SUITE_P(FiveGames, GameTables,
                         ::testing::Values("blackjack", "poker", "president", "hangman", "archery"));

// Two people at a President table: the player who saves hears the save as
// the other person does, before the game's screen goes.
TEST_F(OnlineTables, ThePlayerWhoSavesAPresidentTableHearsItSaved) {
  playPresidentHangmanAndArchery(server);
  enterCasino();
  client().createTable("president", 4, false);
  ASSERT_TRUE(atTableMenu());
  Screen* const table = top();
  bobJoinsAnnsTable();
  orv_display_choose(host.handle(), 0);  // start
  ASSERT_TRUE(until([&] { return top() != table && ctx().screens.size() == 5; }));
  ASSERT_TRUE(bob().next("president_view"));
  host.tick(0.1, 5);
  std::size_t const before = host.textsOf("speak").size();
  host.press(ORV_ACTION_SAVE);  // save
  ASSERT_TRUE(server.expect("save_game", {}, 10s, [this] { pump(); }));
  auto const told = bob().next("president_saved");
  ASSERT_TRUE(told);
  EXPECT_EQ(told->value("by", ""), "Ann");
  std::string const saved = orv_phrase(host.handle(), "president.saved_by");
  std::string const heard = saved.substr(0, saved.find('{')) + "Ann" + saved.substr(saved.find('}') + 1);
  ASSERT_TRUE(until([&] { return top() == table; })) << "the game's screen goes once the save was said";
  host.tick(0.1, 20);
  auto const spoken = host.textsOf("speak");
  EXPECT_NE(std::find(spoken.begin() + static_cast<long>(before), spoken.end(), heard), spoken.end())
      << testing::PrintToString(std::vector<std::string>(spoken.begin() + static_cast<long>(before), spoken.end()));
}

TEST_F(OnlineTables, InvitationsBothWays) {
  bob();
  enterCasino();
  makePokerTable();
  host.press(actions::Invite);
  ASSERT_TRUE(until([&] { return host.display().title == orv_phrase(host.handle(), "platform.invite_title"); }));
  EXPECT_EQ(shown().lines, Strings{"Bob"});
  orv_display_choose(host.handle(), 0);
  auto const invited = bob().next("invited");
  ASSERT_TRUE(invited);
  EXPECT_EQ(invited->value("from", ""), "Ann");
  EXPECT_EQ(invited->value("table", 0), client().table.id);
  EXPECT_TRUE(atTableMenu());

  // Bob's own table, and his invitation taken with the join key.
  bob().send({{"t", "create_table"}, {"game", "blackjack"}, {"max", 4}, {"private", true}});
  auto const bobs = bob().next("table");
  ASSERT_TRUE(bobs);
  bob().send({{"t", "invite"}, {"name", "ann"}});
  ASSERT_TRUE(until([&] { return client().invitation.pending; }));
  host.press(actions::JoinInvitation);
  ASSERT_TRUE(until([&] { return client().atTable && client().table.id == bobs->value("id", 0); }));
  ASSERT_TRUE(atTableMenu());
  EXPECT_EQ(ctx().screens.size(), 4u);
}

TEST_F(OnlineTables, TheHostBansAPersonFromTheTable) {
  enterCasino();
  makePokerTable();
  bobJoinsAnnsTable();
  orv_display_choose(host.handle(), static_cast<int>(shown().lines.size()) - 2);  // players
  ASSERT_TRUE(until([&] { return host.display().lines == Strings{"Ann", "Bob"}; }));
  orv_display_choose(host.handle(), 1);
  orv_display_choose(host.handle(), 0);  // yes
  ASSERT_TRUE(bob().next("table_banned"));
  ASSERT_TRUE(bob().next("table_left"));
  ASSERT_TRUE(until([&] { return client().table.players == Strings{"Ann"}; }));
}

TEST_F(OnlineTables, ASavedGameIsDeletedAndAnotherReopensAsATable) {
  server.addSavedGame("Ann", {{"id", 4}, {"game", "poker"}, {"round", 3}, {"players", {"Ann", "Bob"}}, {"days_ago", 1}});
  server.addSavedGame("Ann", {{"id", 5}, {"game", "hangman"}, {"round", 2}, {"players", {"Ann", "Bob"}}, {"days_ago", 0}});
  enterCasino();
  orv_display_choose(host.handle(), 2);  // saved games
  ASSERT_TRUE(until([&] { return host.display().title == orv_phrase(host.handle(), "platform.saved_title"); }));
  EXPECT_EQ(shown().lines.size(), 3u);
  host.press(ORV_ACTION_DELETE);  // delete the first, after the question
  orv_display_choose(host.handle(), 0);
  ASSERT_TRUE(said(orv_phrase(host.handle(), "platform.saved_deleted")));
  ASSERT_TRUE(until([&] { return host.display().lines.size() == 2; }));
  EXPECT_EQ(server.received("delete_saved").at(0).value("id", 0), 4);

  orv_display_choose(host.handle(), 0);
  ASSERT_TRUE(atTableMenu());
  EXPECT_TRUE(client().table.saved);
  EXPECT_EQ(client().table.waiting, Strings{"Bob"});
  EXPECT_EQ(shown().lines.at(0), orv_phrase(host.handle(), "platform.table_resume"));
  host.press(actions::Back);
  ASSERT_TRUE(inCasino());
}

TEST_F(OnlineTables, AnAdministratorReadsTheReportsPlayersFiled) {
  server.addAccount("Ann", "secret1234", true);
  bob().send({{"t", "report"}, {"name", "Cy"}, {"reason", "spam"}});
  ASSERT_TRUE(bob().next("reported"));
  enterCasino();
  int const admin = lineStarting(orv_phrase(host.handle(), "platform.casino_admin"));
  ASSERT_EQ(admin, 5);
  orv_display_choose(host.handle(), admin);
  orv_display_choose(host.handle(), 0);  // reports
  ASSERT_TRUE(until([&] { return lineStarting("Bob") == 0; }));
  EXPECT_NE(shown().lines.at(0).find("spam"), std::string::npos) << shown().lines.at(0);
}

TEST_F(OnlineTables, PrivacyIsKnownAfterSigningInAndChangesWithTheServersAnswer) {
  EXPECT_EQ(orv_privacy_known(host.handle()), 0);
  enterCasino();
  ASSERT_TRUE(until([&] { return orv_privacy_known(host.handle()) == 1; }));
  EXPECT_EQ(orv_get_privacy(host.handle(), 2), 1);
  EXPECT_EQ(orv_get_privacy(host.handle(), 4), 2);
  EXPECT_EQ(orv_get_privacy(host.handle(), 5), -1);
  orv_set_privacy(host.handle(), 2, 7);
  EXPECT_EQ(orv_get_privacy(host.handle(), 2), 1) << "until the server answers";
  auto const sent = server.expect("set_privacy", {}, 10s, [this] { pump(); });
  ASSERT_TRUE(sent);
  EXPECT_EQ(*sent, (json{{"t", "set_privacy"}, {"messages", 1}, {"invites", 1}, {"joins", 3}, {"presence", 2},
                         {"tables", 2}}));
  ASSERT_TRUE(until([&] { return orv_get_privacy(host.handle(), 2) == 3; }));
  orv_set_privacy(host.handle(), 5, 1);
  orv_set_privacy(host.handle(), -1, 1);
  host.tick();
  EXPECT_EQ(server.received("set_privacy").size(), 1u);
}

// The stations the test serves as the host's downloads, found by address.
class SharedStation : public OnlineTables {
 protected:
  SharedStation() { mp3 = makeMp3(dir.path(), 44100, 2, 2); }

  // The id of the core's download of `url`, asked for public addresses only
  // as every station played for the table is; 0 when it was not asked.
  int downloadOf(std::string const& url) {
    int id = 0;
    until([&] {
      for (auto const& call : host.callsOf("stream_start_public"))
        if (call.texts.at(0) == url) id = call.numbers.at(0);
      return id != 0;
    });
    for (auto const& call : host.callsOf("stream_start"))
      if (call.texts.at(0) == url) return 0;
    return id;
  }

  // From the casino's door to Bob's table, the one open.
  void joinBobsTable() {
    enterCasino();
    ASSERT_TRUE(until([&] { return client().tables.size() == 1; }));
    orv_display_choose(host.handle(), kLobbyTables);
    ASSERT_TRUE(until([&] { return lineStarting("Bob") == 0; }));
    orv_display_choose(host.handle(), 0);
    ASSERT_TRUE(atTableMenu());
  }

  // Answers the core's download of `url` as a radio station would.
  bool serve(std::string const& url) {
    int const id = downloadOf(url);
    if (id == 0) return false;
    orv_stream_response(host.handle(), id, 200, "audio/mpeg", "Test FM", 0);
    orv_stream_data(host.handle(), id, mp3.data(), static_cast<int>(mp3.size()));
    std::string playing = orv_phrase(host.handle(), "platform.stream_playing");
    playing.replace(playing.find("{name}"), 6, "Test FM");
    return said(playing);
  }

  TempDir dir;
  std::string mp3;
};

TEST_F(SharedStation, TheHostsStationReachesEveryoneAtTheTable) {
  enterCasino();
  makePokerTable();
  bobJoinsAnnsTable();
  ASSERT_EQ(orv_stream_can_share(host.handle()), 1);
  EXPECT_EQ(orv_stream_play(host.handle(), "http://192.168.1.5/live", 1), 0);
  EXPECT_EQ(orv_stream_play(host.handle(), "http://localhost/live", 1), 0);
  EXPECT_TRUE(server.received("table_stream").empty());

  std::string const url = "http://radio.test/live";
  ASSERT_EQ(orv_stream_play(host.handle(), url.c_str(), 1), 1);
  auto const shared = bob().next("table_stream");
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->value("url", ""), url);
  EXPECT_EQ(shared->value("by", ""), "Ann");
  ASSERT_TRUE(serve(url));
  EXPECT_TRUE(ctx().tableStreamPlaying);

  // The host's stop key stops it for everyone, through the server.
  host.press(actions::StreamStop);
  ASSERT_TRUE(bob().next("table_stream_stop"));
  ASSERT_TRUE(until([&] { return !host.handle()->streams->running(); }));
}

TEST_F(SharedStation, AGuestHearsTheStationTheHostShares) {
  bob().send({{"t", "create_table"}, {"game", "poker"}, {"max", 4}, {"private", false}});
  auto const table = bob().next("table");
  ASSERT_TRUE(table);
  ASSERT_NO_FATAL_FAILURE(joinBobsTable());
  EXPECT_EQ(orv_stream_can_share(host.handle()), 0);
  EXPECT_EQ(orv_stream_play(host.handle(), "http://radio.test/mine", 1), 0);

  std::string const url = "http://radio.test/bobs";
  bob().send({{"t", "table_stream"}, {"url", url}});
  ASSERT_TRUE(serve(url));
  EXPECT_TRUE(ctx().tableStreamPlaying);

  // Leaving the table stops it.
  host.press(actions::Back);
  ASSERT_TRUE(inCasino());
  ASSERT_TRUE(until([&] { return !host.handle()->streams->running(); }));
}

TEST_F(SharedStation, ANewcomerFetchesTheTablesStationForPublicAddressesOnlyAndHearsWhyItIsRefused) {
  bob().send({{"t", "create_table"}, {"game", "poker"}, {"max", 4}, {"private", false}});
  ASSERT_TRUE(bob().next("table"));
  std::string const url = "http://radio.test/leads-home";
  bob().send({{"t", "table_stream"}, {"url", url}});
  ASSERT_TRUE(bob().next("table_stream"));

  ASSERT_NO_FATAL_FAILURE(joinBobsTable());
  int const id = downloadOf(url);
  ASSERT_NE(id, 0) << "the station of the table just joined";
  orv_stream_refused(host.handle(), id);
  EXPECT_TRUE(said(orv_phrase(host.handle(), "platform.account_stream_refused")));
}

// Bob hosts the table and shares what an attacker would: a station at a
// documentation address, one that leads home, fifty in a row, then stops
// while a station plays. Ann's own list and ears stay hers.
TEST_F(SharedStation, AHostileHostPlantsNothingAndEveryoneHearsItsRadioStop) {
  bob().send({{"t", "create_table"}, {"game", "poker"}, {"max", 4}, {"private", false}});
  ASSERT_TRUE(bob().next("table"));
  ASSERT_NO_FATAL_FAILURE(joinBobsTable());
  orv::StreamHistory& history = host.handle()->streamHistory;
  history.add("http://mine.test/live", "Mine");
  std::string const shares = orv_phrase(host.handle(), "platform.table_stream");
  auto const sharesSaid = [&] {
    auto const spoken = host.textsOf("speak");
    return std::count_if(spoken.begin(), spoken.end(), [&](std::string const& line) {
      return line.starts_with("Bob ") && line.ends_with(shares.substr(shares.find('}') + 1));
    });
  };

  // Documentation and benchmarking addresses are neither fetched nor said.
  for (char const* url : {"http://192.0.2.2/a16", "http://198.18.0.1/", "http://[2001:db8::1]/"}) {
    bob().send({{"t", "table_stream"}, {"url", url}});
    ASSERT_TRUE(bob().next("table_stream"));
  }
  host.tick(0.1, 5);
  EXPECT_TRUE(host.callsOf("stream_start_public").empty());
  EXPECT_EQ(sharesSaid(), 0);

  // A station that leads home is refused and not remembered.
  std::string const home = "http://radio.test/leads-home";
  bob().send({{"t", "table_stream"}, {"url", home}});
  int const refused = downloadOf(home);
  ASSERT_NE(refused, 0);
  orv_stream_refused(host.handle(), refused);
  ASSERT_TRUE(said(orv_phrase(host.handle(), "platform.account_stream_refused")));
  EXPECT_EQ(orv_stream_history_count(host.handle()), 1);

  // Fifty shares: said once, Ann's own station still first and only hers.
  host.tick(6);
  std::string last;
  for (int i = 0; i < 50; ++i) {
    last = "http://radio.test/flood" + std::to_string(i);
    bob().send({{"t", "table_stream"}, {"url", last}});
    ASSERT_TRUE(bob().next("table_stream"));
    host.tick(0.1);
  }
  ASSERT_TRUE(until([&] { return client().tableStream == last; }));
  host.tick(6);
  ASSERT_TRUE(serve(last));
  EXPECT_EQ(sharesSaid(), 2) << "one for the refused station, one for the burst";
  EXPECT_STREQ(orv_stream_history_url(host.handle(), 0), "http://mine.test/live");
  EXPECT_STREQ(orv_stream_history_url(host.handle(), 1), last.c_str()) << "remembered apart once it played";
  EXPECT_EQ(orv_stream_history_count(host.handle()), 2);

  // Stopped while it plays: Ann hears it.
  ASSERT_TRUE(host.handle()->streams->running());
  bob().send({{"t", "table_stream_stop"}});
  ASSERT_TRUE(said("Bob stopped the table's radio."));
  ASSERT_TRUE(until([&] { return !host.handle()->streams->running(); }));
}

}  // namespace
}  // namespace orv::test
