// The connection's state machine, timers and message guard.

#include <gmock/gmock.h>

#include "net/message_reader.h"
#include "net_fixture.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using net::Status;

using Connection = NetTest;

// Both the opened event and the welcome wait in the transport until update() takes them, so one
// call of 0.01 s sends the hello and reaches Connected. The JSON texts compared here have their
// keys in alphabetical order because nlohmann::json sorts them, which is what makes exact string
// comparison possible.
TEST_F(Connection, HelloOnOpenWelcomeConnectsAndLogs) {
  client.connect("fr");
  EXPECT_EQ(client.status, Status::Connecting);
  EXPECT_THAT(transport.connects, ElementsAre(std::string(net::gameServerHost()) + ":443/"));
  transport.opened();
  transport.text(R"({"t":"welcome"})");
  client.update(0.01);
  EXPECT_EQ(transport.sent.at(0), R"({"client":"1.90","language":"fr","platform":"mac","protocol":1,"t":"hello"})");
  EXPECT_EQ(client.status, Status::Connected);
  // The clock moves before the waiting events are handled: the welcome is taken at 0.01, and 0.01
  // + 20 gives 20.01.
  EXPECT_DOUBLE_EQ(client.nextPingAt, 20.01);
  // The address is the transport's to log: the host may use another.
  EXPECT_THAT(logged(), ElementsAre("online: connected, server ?"));

  // A second welcome changes nothing and logs nothing.
  receive({{"t", "welcome"}, {"server", "other"}});
  // Still the one line from the first welcome; a repeat must neither log again nor start the
  // connection over.
  EXPECT_EQ(logged().size(), 1u);
}

// The same timeout ends differently by phase: without a welcome the connection is Failed after 15
// s, after one it is Lost after 60 s of silence. Both limits themselves are still allowed; a
// millisecond more is not.
TEST_F(Connection, TimersEndTheConnectionJustPastTheirLimits) {
  struct Case {
    char const* name;
    bool welcome;
    double wait;
    Status expected;
  } const cases[] = {
      {"welcome at 15 s", false, 15.0, Status::Connecting},
      {"welcome past 15 s", false, 15.001, Status::Failed},
      {"silence of 60 s", true, 60.0, Status::Connected},
      {"silence past 60 s", true, 60.001, Status::Lost},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    // A client and transport of its own for each case, so its clock and timers start from zero and
    // not from where the previous case ended.
    FakeTransport t;
    net::OnlineClient oc(t);
    oc.connect("en");
    if (c.welcome) {
      t.text(R"({"t":"welcome"})");
      // A step of 0 handles the welcome without moving the clock, so the 60 s of silence are
      // counted from exactly 0.
      oc.update(0);
    }
    // The wait comes in two steps, 15.001 as 15.0 and then 0.001. The limit is thus passed by the
    // time summed over updates, not by the length of a single one.
    oc.update(c.wait - 0.001);
    oc.update(0.001);
    EXPECT_EQ(oc.status, c.expected);
  }
  // The log is shared by all clients of the process, so the lines of the local ones turn up here
  // too.
  auto const lines = logged();
  EXPECT_THAT(lines, ::testing::Contains("online: failed (no welcome in time)"));
  EXPECT_THAT(lines, ::testing::Contains("online: lost (server silent)"));
}

TEST_F(Connection, PingsEveryTwentySecondsWithIdsThatKeepCounting) {
  connectNow();  // welcome at clock 0.01: first ping due at 20.01
  // The clock stands at about 20.00 now, a hundredth short of the ping.
  client.update(19.99);
  EXPECT_TRUE(transport.sent.empty());
  // The extra nanosecond keeps the rounding of 0.01 + 19.99 + 0.01 from ending a hair below 20.01,
  // which would leave the ping for a later update.
  client.update(0.01 + 1e-9);
  ASSERT_EQ(transport.sent.size(), 1u);
  EXPECT_EQ(transport.sent[0], R"({"id":1,"t":"ping"})");
  client.update(10);
  EXPECT_EQ(transport.sent.size(), 1u);
  transport.text(R"({"t":"pong","id":1})");  // any frame keeps the connection alive
  client.update(10);
  EXPECT_EQ(transport.sent.back(), R"({"id":2,"t":"ping"})");

  // A new connection keeps counting.
  client.connect("en");
  transport.text(R"({"t":"welcome"})");
  client.update(0);
  // Connecting while connected said "bye" on the old connection; without clearing it the exact
  // match below would fail.
  transport.sent.clear();
  client.update(20);
  // The id is 3 and not 1: the counter outlives the reset that connect() makes of the other state.
  EXPECT_THAT(transport.sent, ElementsAre(R"({"id":3,"t":"ping"})"));
}

// An update sends at most one of the two: a friends request goes before a ping that is due, and
// the ping follows with the next update. Two friends requests are at least 2 s apart.
TEST_F(Connection, FriendsRefreshIsPacedAndTakesThePingsFrame) {
  signIn();
  client.update(19.99);  // just before the first ping
  transport.sent.clear();
  client.friendsRefreshWanted = true;
  client.update(0.5);  // ping due too, but the refresh goes first (the first one at once)
  EXPECT_THAT(sentTypes(), ElementsAre("friends"));
  // Sending the request uses up the wish; it has to be set again for another one.
  EXPECT_FALSE(client.friendsRefreshWanted);
  client.update(0.25);  // now the ping
  EXPECT_THAT(sentTypes(), ElementsAre("friends", "ping"));

  transport.sent.clear();
  client.friendsRefreshWanted = true;
  // 0.25 s passed with the ping's update and 1.0 s here, so the request is too early and the wish
  // stays set for the next update.
  client.update(1.0);  // 1.25 s after the last request
  EXPECT_TRUE(transport.sent.empty());
  client.update(0.75);  // exactly 2 s
  EXPECT_THAT(sentTypes(), ElementsAre("friends"));

  // Not signed in: the wish waits.
  client.loggedIn = false;
  client.friendsRefreshWanted = true;
  transport.sent.clear();
  // After 20 s the 2 s pause is long over, so what holds the request back here is the missing
  // sign-in.
  client.update(20);
  EXPECT_THAT(sentTypes(), ElementsAre("ping"));
  EXPECT_TRUE(client.friendsRefreshWanted);
}

// The same event has two outcomes: before the welcome the connection never stood and is Failed,
// after it the connection is Lost. The transport's reason goes into the log line either way.
TEST_F(Connection, ClosedEventFailsOrLosesWithTheReason) {
  client.connect("en");
  transport.closed("refused");
  client.update(0.01);
  EXPECT_EQ(client.status, Status::Failed);

  connectNow();
  transport.closed("reset by peer");
  client.update(0.01);
  EXPECT_EQ(client.status, Status::Lost);
  EXPECT_THAT(logged(), ::testing::IsSupersetOf({"online: failed (refused)", "online: lost (reset by peer)"}));
}

TEST_F(Connection, FramesOfOneUpdateRunInOrderAndAnEndDropsTheRest) {
  connectNow();
  transport.text(R"({"t":"joined","name":"Bob"})");
  transport.other(7);  // an unknown kind is skipped
  transport.text(R"({"t":"kicked","reason":"elsewhere","days":2})");
  transport.text(R"({"t":"joined","name":"Cy"})");
  client.update(0.01);
  EXPECT_EQ(client.status, Status::Kicked);
  // The reason and the days must survive the reset that empties the rest, since the player is told
  // of them afterwards.
  EXPECT_EQ(client.kickReason, "elsewhere");
  EXPECT_EQ(client.kickDays, 2);
  // The reset after the end emptied what Bob's frame queued; Cy never came.
  EXPECT_TRUE(client.players.empty());
  EXPECT_TRUE(drainEvents().empty());
  // Another update shows that Cy's frame was thrown away at the kick and not merely left for the
  // next frame.
  client.update(0.01);
  EXPECT_TRUE(client.players.empty());
  EXPECT_EQ(logged().back(), "online: kicked (elsewhere)");
}

TEST_F(Connection, KickWithoutReasonAndUpdateRequired) {
  connectNow();
  // The line break in the server's text is written as a backslash and an n, so one message stays
  // one line of the log.
  receive({{"t", "kicked"}, {"reason", "spam\nonline: forged"}});
  EXPECT_EQ(logged().back(), "online: kicked (spam\\nonline: forged)");
  connectNow();
  receive({{"t", "kicked"}});
  // Empty, not the reason of the kick before: nothing of an earlier connection is carried over.
  EXPECT_EQ(client.kickReason, "");
  EXPECT_EQ(logged().back(), "online: kicked ()");

  client.connect("en");  // also acts before "welcome"
  receive({{"t", "update_required"}, {"minimum", "2.0"}});
  EXPECT_EQ(client.status, Status::UpdateRequired);
  EXPECT_EQ(logged().back(), "online: update required (server wants 2.0)");
  client.connect("en");
  receive({{"t", "update_required"}});
  EXPECT_EQ(logged().back(), "online: update required (server wants a newer protocol)");
}

// connect() on a standing connection first does all that disconnect() does (bye, close, reset, log
// line) and then opens the second one.
TEST_F(Connection, ConnectWhileConnectedSaysByeAndResets) {
  signIn();
  auto const revision = client.revision;
  client.connect("en");
  EXPECT_THAT(transport.sent, ElementsAre(R"({"t":"bye"})"));
  EXPECT_FALSE(client.loggedIn);
  EXPECT_GT(client.revision, revision);
  EXPECT_EQ(client.status, Status::Connecting);
  EXPECT_EQ(transport.connects.size(), 2u);
  EXPECT_EQ(transport.closes, 1);
  EXPECT_THAT(logged(), ::testing::Contains("online: disconnected by the player"));
}

TEST_F(Connection, DisconnectWhileOfflineOnlyClosesAndResets) {
  client.update(3);
  EXPECT_DOUBLE_EQ(client.clock, 3);
  EXPECT_TRUE(transport.sent.empty());
  auto const revision = client.revision;
  client.disconnect();
  // The reset counts as one change even when there was nothing to reset, so a view that watches
  // the revision is drawn again.
  EXPECT_EQ(client.revision, revision + 1);
  EXPECT_TRUE(transport.sent.empty());
  EXPECT_TRUE(logged().empty());
}

// The answer repeats the server's id, and a ping without one is answered with 0. No welcome has
// come, so the answer cannot depend on being Connected.
TEST_F(Connection, ServerPingIsAnsweredAtOnceEvenBeforeWelcome) {
  client.connect("en");
  receive({{"t", "ping"}, {"id", 12}});
  receive({{"t", "ping"}});
  EXPECT_THAT(transport.sent, ElementsAre(R"({"id":12,"t":"pong"})", R"({"id":0,"t":"pong"})"));
}

TEST_F(Connection, UnreadableMessagesAreLoggedOnceAndChangeNothing) {
  connectNow();
  // 63 arrays around one object make 64 levels, the deepest that is still read.
  std::string deep64(63, '[');
  deep64 += R"({"t":"said","from":"Bob","text":"deep"})";
  deep64 += std::string(63, ']');
  std::string const deep65 = "[" + deep64 + "]";
  // An object on top this time, with a valid "t" of its own: 1 + 64 levels. It is refused for its
  // depth alone, not for the lack of a type.
  std::string const objectDeep65 = R"({"t":"said","x":)" + deep64 + "}";
  for (std::string const& text : std::vector<std::string>{R"({"t":5})", R"({"t":["said"]})", "not json", "{}", "[1,2]",
                           R"({"t":"said"} // comment)", objectDeep65}) {
    SCOPED_TRACE(text);
    auto const before = logged().size();
    receiveText(text);
    auto const lines = logged();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), "online: unreadable message from the server");
  }
  // Two of the texts carry a "said" that would be a chat line if the trailing comment or the depth
  // were let through.
  EXPECT_TRUE(client.casinoChat.empty());
  // 64 levels are readable (this one is an array, so still not a message).
  EXPECT_FALSE(net::parseMessage(deep64).is_discarded());
  EXPECT_TRUE(net::parseMessage(deep65).is_discarded());
}

// These messages parse and have a known type but a member of the wrong kind. The log quotes the
// first 200 bytes of such a message, unless it may hold something private: then it gives the type
// and the size.
TEST_F(Connection, AFailedMessageIsLoggedWithoutSecretsOrForgedLines) {
  connectNow();
  std::string const longText(300, 'x');
  receive({{"t", "said"}, {"from", 5}, {"text", longText}});
  receive({{"t", "logged_in"}, {"name", "Ann"}, {"token", 7}});
  receive({{"t", "account_error"}, {"code", 1}, {"password", "hunter2"}});
  // The token sits inside a list entry, so the search for such members has to go below the top
  // level.
  receiveText(R"({"t":"saved_games","items":[{"id":1,"nested":{"token":"s3cret"},"game":3}]})");
  receive({{"t", "told"}, {"from", "Bob"}, {"text", "private words"}, {"to", 4}});
  // A line break between two members is plain white space to the parser; the message is refused
  // for its number in "from", and the log must escape the break when quoting the text.
  receiveText("{\"t\":\"said\",\n\"from\":5}");
  auto const lines = logged();
  // The line of the connection itself and one for each of the six messages.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "online: message ignored (type must be string, but is number): " +
                          nlohmann::json({{"t", "said"}, {"from", 5}, {"text", longText}}).dump().substr(0, 200));
  EXPECT_THAT(lines[2], HasSubstr(R"([a "logged_in" message of )"));
  EXPECT_THAT(lines[3], HasSubstr(R"([a "account_error" message of )"));
  EXPECT_THAT(lines[4], HasSubstr(R"([a "saved_games" message of )"));
  EXPECT_THAT(lines[5], HasSubstr(R"([a "told" message of )"));
  for (auto const& line : lines) {
    EXPECT_THAT(line, ::testing::Not(HasSubstr("hunter2")));
    EXPECT_THAT(line, ::testing::Not(HasSubstr("s3cret")));
    EXPECT_THAT(line, ::testing::Not(HasSubstr("private words")));
  }
  EXPECT_THAT(lines[6], HasSubstr(R"({"t":"said",\n"from":5})"));
  EXPECT_EQ(client.status, Status::Connected);
}

}  // namespace
}  // namespace orv::test
