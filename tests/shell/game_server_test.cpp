// The scripted game server's own behaviour, through the hosts' WebSocket
// client: accounts and their tokens, the voice relay, and the news of a
// table.

#include <gmock/gmock.h>

#include <mutex>

#include "support/server/game_server.h"
#include "support/server/server_player.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using Player = ServerPlayer;

// Follows one account over three connections. Each token is tried from a connection other than the
// one it was issued to, so what is tested is the token and not the state of a session.
TEST(GameServer, TokensAreRandomAndDieWithLogoutAndPasswordChange) {
  GameServer server;
  Player ann(server);
  ann.send({{"t", "hello"}});
  ASSERT_TRUE(ann.next("welcome"));
  ann.send({{"t", "register"}, {"name", "Ann"}, {"password", "pw"}});
  auto const registered = ann.next("registered");
  ASSERT_TRUE(registered);
  std::string const first = registered->value("token", "");
  EXPECT_EQ(first.size(), 32u);
  EXPECT_FALSE(registered->value("recovery", "").empty());
  ASSERT_TRUE(ann.next("casino"));

  ann.send({{"t", "change_password"}, {"old", "pw"}, {"new", "pw2"}});
  auto const changed = ann.next("password_changed");
  ASSERT_TRUE(changed);
  std::string const second = changed->value("token", "");
  EXPECT_NE(second, first);

  Player again(server);
  // The password change replaced this token, so it no longer resumes. The refusals leave the
  // connection usable: the same player resumes with the new token below.
  again.send({{"t", "resume"}, {"token", first}});
  EXPECT_EQ(again.next("account_error")->value("code", ""), "session_expired");
  again.send({{"t", "login"}, {"name", "ANN"}, {"password", "pw"}});
  EXPECT_EQ(again.next("account_error")->value("code", ""), "wrong_credentials");
  again.send({{"t", "resume"}, {"token", second}});
  ASSERT_TRUE(again.next("logged_in"));
  // Signing in elsewhere sends the first session away.
  EXPECT_EQ(ann.next("kicked")->value("reason", ""), "elsewhere");

  again.send({{"t", "logout"}});
  ASSERT_TRUE(again.next("logged_out"));
  Player third(server);
  third.send({{"t", "resume"}, {"token", second}});
  EXPECT_EQ(third.next("account_error")->value("code", ""), "session_expired");
}

TEST(GameServer, VoiceFramesGoToTheOthersAtTheTableWithTheSendersName) {
  GameServer server;
  Player ann(server);
  Player bob(server);
  ann.send({{"t", "register"}, {"name", "Ann"}, {"password", "pw"}});
  bob.send({{"t", "register"}, {"name", "Bob"}, {"password", "pw"}});
  ASSERT_TRUE(ann.next("casino"));
  ASSERT_TRUE(bob.next("casino"));
  ann.send({{"t", "create_table"}, {"game", "poker"}, {"max", 8}, {"private", false}});
  auto const table = ann.next("table");
  ASSERT_TRUE(table);
  bob.send({{"t", "join_table"}, {"id", table->value("id", 0)}, {"code", ""}});
  // Bob must be seated before Ann's frame is sent. The two connections have no order between them,
  // so without this wait the relay could run before he has joined.
  ASSERT_TRUE(bob.next("table"));

  server.setEcho(1, true);
  // The length is given because the second byte is zero, and a plain C string would end there:
  // three bytes and then "opus" make 7.
  ann.sendBinary(std::string("\x01\x00\x07opus", 7));
  // The relayed frame keeps the first byte, puts \x03 and the three letters of the name after it,
  // and then carries on with the rest of the original. "Ann" stands in a literal of its own
  // because A is a hex digit and would be read as part of the \x03 escape.
  std::string const relayed = std::string("\x01\x03") + "Ann" + std::string("\x00\x07opus", 6);
  // Frames arrive in their own time, so both lists must be filled before at(0), which throws on an
  // empty one.
  ASSERT_TRUE(server.waitFor([&] { return !bob.frames().empty() && !ann.frames().empty(); }));
  EXPECT_EQ(bob.frames().at(0), relayed);
  EXPECT_EQ(ann.frames().at(0), relayed);  // the echo member hears itself
}

// What a host hears of the table: who comes and goes, the bots, and the
// options of the game kept for its start.
TEST(GameServer, TheTableHearsWhoComesAndGoesAndKeepsTheHostsOptions) {
  GameServer server;
  // Matters only for the hangman table at the end; the president table takes bots.
  server.refuseBots("hangman");
  Player ann(server);
  Player bob(server);
  ann.send({{"t", "register"}, {"name", "Ann"}, {"password", "pw"}});
  bob.send({{"t", "register"}, {"name", "Bob"}, {"password", "pw"}});
  ASSERT_TRUE(ann.next("casino"));
  ASSERT_TRUE(bob.next("casino"));
  ann.send({{"t", "create_table"}, {"game", "president"}, {"max", 8}, {"private", false}});
  auto const table = ann.next("table");
  ASSERT_TRUE(table);

  bob.send({{"t", "join_table"}, {"id", table->value("id", 0)}, {"code", ""}});
  EXPECT_EQ(ann.next("table_joined"), json({{"t", "table_joined"}, {"name", "Bob"}, {"spectator", false}, {"admin", false}}));
  ann.send({{"t", "add_bot"}});
  EXPECT_EQ(bob.next("table_joined")->value("name", ""), "Bot 1");
  EXPECT_EQ(ann.next("table_joined")->value("name", ""), "Bot 1") << "the host hears the bot come too";
  ann.send({{"t", "remove_bot"}});
  EXPECT_EQ(bob.next("table_parted")->value("name", ""), "Bot 1");
  EXPECT_EQ(ann.next("table_parted")->value("name", ""), "Bot 1");

  bob.send({{"t", "president_options"}, {"options", {{"revolution", true}}}});
  EXPECT_EQ(bob.next("account_error")->value("code", ""), "not_host");
  ann.send({{"t", "president_options"}, {"options", {{"revolution", true}}}});
  // Sends only the second option. The server merges it into what it holds, so "revolution" must
  // survive.
  ann.send({{"t", "president_options"}, {"options", {{"think_seconds", 30}}}});
  json const both = {{"revolution", true}, {"think_seconds", 30}};
  // The first broadcast carries only "revolution" and is passed over; the second has both options.
  ASSERT_TRUE(bob.next("president_options"));
  EXPECT_EQ(bob.next("president_options")->at("options"), both);
  // Kept outside the lambda because waitFor may call it several times: the latest table seen has
  // to last between calls, and is printed on failure.
  json last;
  EXPECT_TRUE(server.waitFor([&] {
    while (bob.has("table")) last = *bob.next("table");
    return last.value("options", json()) == both;
  })) << last.dump();

  bob.send({{"t", "leave_table"}});
  EXPECT_EQ(ann.next("table_parted")->value("name", ""), "Bob");

  // The last person's leaving closes a table of bots.
  ann.send({{"t", "add_bot"}});
  // The bot has to be seated before Ann leaves, or the table would close simply for being empty.
  ASSERT_TRUE(ann.next("table_joined"));
  ann.send({{"t", "leave_table"}});
  ASSERT_TRUE(ann.next("table_left"));
  Player cy(server);
  cy.send({{"t", "register"}, {"name", "Cy"}, {"password", "pw"}});
  // A newly registered player is sent the list of tables, so an empty one shows that the president
  // table is gone.
  EXPECT_EQ(cy.next("tables")->at("items"), json::array());

  ann.send({{"t", "create_table"}, {"game", "hangman"}, {"max", 8}, {"private", false}});
  ASSERT_TRUE(ann.next("table"));
  ann.send({{"t", "add_bot"}});
  EXPECT_EQ(ann.next("account_error")->value("code", ""), "no_bots_here");
}

// A game that is over at its first move.
class OneMove : public TableGame {
 public:
  void start(Table&) override {}
  // Ends the game on whatever message reaches it, without looking at the type. `done` is set
  // before the table is told, so finished() is already true when game_end goes out.
  void message(Table& table, std::string const&, json const&) override {
    done = true;
    table.toAll({{"t", "game_end"}});
  }
  bool finished() const override { return done; }
  bool done = false;
};

TEST(GameServer, ATableWhoseGameIsOverIsNoLongerPlaying) {
  GameServer server;
  server.playGame("one", [] { return std::make_shared<OneMove>(); });
  Player ann(server);
  ann.send({{"t", "register"}, {"name", "Ann"}, {"password", "pw"}});
  ASSERT_TRUE(ann.next("casino"));
  ann.send({{"t", "create_table"}, {"game", "one"}, {"max", 8}, {"private", false}});
  // The default passed to value() is the opposite of what is expected, here and below, so a table
  // message without "playing" fails the test instead of passing by accident.
  EXPECT_FALSE(ann.next("table")->value("playing", true));
  ann.send({{"t", "start_table"}});
  EXPECT_TRUE(ann.next("table")->value("playing", false));
  ann.send({{"t", "one_move"}});
  ASSERT_TRUE(ann.next("game_end"));
  // The game itself sends only game_end; this table message comes from the server once finished()
  // is true.
  EXPECT_FALSE(ann.next("table")->value("playing", true));
}

TEST(GameServer, FriendshipsAndConversationsBetweenAccounts) {
  GameServer server;
  Player ann(server);
  Player bob(server);
  ann.send({{"t", "register"}, {"name", "Ann"}, {"password", "pw"}});
  bob.send({{"t", "register"}, {"name", "Bob"}, {"password", "pw"}});
  ASSERT_TRUE(ann.next("casino"));
  ASSERT_TRUE(bob.next("casino"));

  // Names are matched whatever their case: "bob" finds the account, and the reply gives the name
  // as registered, "Bob".
  ann.send({{"t", "friend_request"}, {"name", "bob"}});
  EXPECT_EQ(ann.next("friend_request_sent")->value("name", ""), "Bob");
  EXPECT_EQ(bob.next("friend_requested")->value("from", ""), "Ann");
  EXPECT_EQ(bob.next("friends")->at("incoming"), json::array({"Ann"}));
  ann.send({{"t", "friend_request"}, {"name", "Bob"}});
  EXPECT_EQ(ann.next("account_error")->value("code", ""), "already_requested");

  bob.send({{"t", "friend_accept"}, {"name", "Ann"}});
  EXPECT_EQ(bob.next("friend_added")->value("name", ""), "Ann");
  EXPECT_EQ(ann.next("friend_accepted")->value("name", ""), "Bob");
  // Bob's second list, after accepting: Ann has moved from "incoming" to "items", with where she
  // is now.
  auto const list = bob.next("friends");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->at("items"), json::array({{{"name", "Ann"}, {"where", "casino"}}}));
  EXPECT_EQ(list->at("incoming"), json::array());

  ann.send({{"t", "tell"}, {"name", "Bob"}, {"text", "hi"}});
  // Waiting for the message to arrive makes sure it has been handled before Bob asks for the
  // conversation over his own connection.
  ASSERT_TRUE(bob.next("told"));
  bob.send({{"t", "conversation"}, {"name", "ann"}});
  EXPECT_EQ(bob.next("conversation")->at("messages"), json::array({{{"from", "Ann"}, {"text", "hi"}}}));

  // Scores are set on the server directly, since no game is played here; the request must name the
  // same game and period to get the row back.
  server.setLeaderboard("archery", "week", {{{"rank", 1}, {"name", "Ann"}, {"score", 30}}});
  bob.send({{"t", "leaderboard"}, {"game", "archery"}, {"period", "week"}});
  EXPECT_EQ(bob.next("leaderboard")->at("items").size(), 1u);
}

}  // namespace
}  // namespace orv::test
