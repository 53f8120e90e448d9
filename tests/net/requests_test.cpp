// Requests: their exact text and the rules that decide whether they go out.

#include <gmock/gmock.h>

#include "net_fixture.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using Requests = NetTest;

// Compares whole strings, so spacing, member order and escaping all count. Members come out in
// alphabetical order, which is why "t" is often not the first. Non-ASCII letters stay as raw
// bytes; only quotes and control characters such as the newline are escaped.
TEST_F(Requests, AreCompactSortedAndRawUtf8) {
  signIn();
  // The blackjack rows pass both an amount and a yes, but only the member that belongs to the
  // request may appear: bj_hit drops its 5 and its true. 5000000000 does not fit in 32 bits, and
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so either would expose a narrowing
  // on the way.
  struct {
    std::function<void()> send;
    char const* text;
  } const cases[] = {
      {[&] { client.login("Ann", "pw", true); }, R"({"name":"Ann","password":"pw","t":"login"})"},
      {[&] { client.registerAccount("\xC3\xA9lise", "p\"w", false); },
       "{\"name\":\"\xC3\xA9lise\",\"password\":\"p\\\"w\",\"t\":\"register\"}"},
      {[&] { client.recover("a", "KEY", "new", false); },
       R"({"name":"a","password":"new","recovery":"KEY","t":"recover"})"},
      {[&] { client.blackjack("bj_bet", 50, true); }, R"({"amount":50,"t":"bj_bet"})"},
      {[&] { client.blackjack("bj_insure", 0, true); }, R"({"t":"bj_insure","yes":true})"},
      {[&] { client.blackjack("bj_hit", 5, true); }, R"({"t":"bj_hit"})"},
      {[&] { client.archeryShoot(1.5); }, R"({"elapsed":1.5,"t":"archery_shoot"})"},
      {[&] { client.archeryDraw(true); }, R"({"t":"archery_cancel"})"},
      {[&] { client.archeryDraw(false); }, R"({"t":"archery_draw"})"},
      {[&] { client.ignore("Bob", false); }, R"({"name":"Bob","t":"unignore"})"},
      {[&] { client.mute("Bob", 5000000000LL); }, R"({"minutes":5000000000,"name":"Bob","t":"mute"})"},
      {[&] { client.createTable("poker", 8, false); }, R"({"game":"poker","max":8,"private":false,"t":"create_table"})"},
      {[&] { client.joinTable(4, ""); }, R"({"code":"","id":4,"t":"join_table"})"},
      {[&] { client.deleteSavedGame(9007199254740993LL); }, R"({"id":9007199254740993,"t":"delete_saved"})"},
      {[&] { client.setPrivacy({0, 1, 2, 3, 3}); },
       R"({"invites":1,"joins":2,"messages":0,"presence":3,"t":"set_privacy","tables":3})"},
      {[&] { client.tell("Bob", "line\none \xE2\x82\xAC"); },
       "{\"name\":\"Bob\",\"t\":\"tell\",\"text\":\"line\\none \xE2\x82\xAC\"}"},
      {[&] { client.sendGame({{"t", "poker_raise"}, {"amount", 20}}); }, R"({"amount":20,"t":"poker_raise"})"},
      {[&] { client.resume(); }, R"({"t":"resume","token":"tok"})"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    // Cleared so that the matcher below sees this case alone: exactly one request with this text.
    // No answer is received between cases, so a request must go out whatever the one before still
    // waits for.
    transport.sent.clear();
    c.send();
    EXPECT_THAT(transport.sent, ElementsAre(c.text));
  }
}

TEST_F(Requests, SendRulesByState) {
  enum State { Offline, Connected, SignedIn };
  struct {
    char const* rule;
    std::function<void()> send;
    // Indexed by State, in the order of the enum above.
    bool sentIn[3];
  } const cases[] = {
      {"connected", [&] { client.say("hi"); }, {false, true, true}},
      {"signed in", [&] { client.toggleSpectator(); }, {false, false, true}},
      {"signed in", [&] { client.requestFriends(); }, {false, false, true}},
      {"reply", [&] { client.logout(); }, {false, true, true}},
  };
  // The order matters: one client is taken from offline to connected to signed in, and no step
  // leads back.
  for (State state : {Offline, Connected, SignedIn}) {
    if (state == Connected) connectNow();
    if (state == SignedIn) signIn();
    for (auto const& c : cases) {
      SCOPED_TRACE(std::string(c.rule) + " in state " + std::to_string(state));
      transport.sent.clear();
      // Both flags are set again for each case, since an earlier one may have changed them. The
      // refresh flag starts raised so that the check below can tell whether an unsent request
      // lowered it.
      client.replyAwaited = false;
      client.friendsRefreshWanted = true;
      c.send();
      bool const sent = !transport.sent.empty();
      EXPECT_EQ(sent, c.sentIn[state]);
      // Only a reply request that really went out may leave the client waiting; a logout while
      // offline must not.
      EXPECT_EQ(client.replyAwaited, sent && std::string(c.rule) == "reply");
      if (!sent) {
        // A friends request that could not be sent must leave the wish for a refresh standing, or
        // the list would stay old.
        EXPECT_TRUE(client.friendsRefreshWanted);
      }
    }
  }
}

TEST_F(Requests, RememberIsTakenInEveryStateAndBadUtf8Throws) {
  client.login("Ann", "pw", true);
  // The choice is stored although nothing could be sent and no reply is awaited.
  EXPECT_TRUE(client.remember);
  EXPECT_FALSE(client.replyAwaited);
  EXPECT_TRUE(transport.sent.empty());

  // Reply requests serialise first, so broken text fails even offline;
  // the others fail only when they would be sent.
  EXPECT_THROW(client.login("\xFF", "pw", false), std::exception);
  EXPECT_NO_THROW(client.say("\xFF"));
  connectNow();
  EXPECT_THROW(client.say("\xFF"), std::exception);
  // The failure has to come before anything is handed over or marked as awaited; otherwise the
  // client would wait for an answer to a request that never left.
  EXPECT_TRUE(transport.sent.empty());
  EXPECT_FALSE(client.replyAwaited);
}

// An invitation can be used once. Joining turns its table number into the id of a join_table
// request with an empty code, clears the pending mark and waits for the reply; with nothing
// pending the call returns false and sends nothing.
TEST_F(Requests, JoinInvitationTakesThePendingOne) {
  EXPECT_FALSE(client.joinInvitation());
  connectNow();
  EXPECT_FALSE(client.joinInvitation());
  receive({{"t", "invited"}, {"from", "Bob"}, {"game", "poker"}, {"table", 7}});
  EXPECT_TRUE(client.joinInvitation());
  EXPECT_FALSE(client.invitation.pending);
  EXPECT_TRUE(client.replyAwaited);
  EXPECT_THAT(transport.sent, ElementsAre(R"({"code":"","id":7,"t":"join_table"})"));
  EXPECT_FALSE(client.joinInvitation());
  // A new invitation is taken in although the reply to the join has not come yet.
  receive({{"t", "invited"}, {"from", "Cy"}, {"game", "hangman"}, {"table", 8}});
  EXPECT_TRUE(client.invitation.pending);
  EXPECT_EQ(client.invitation.from, "Cy");
}

// With R as the revision after the first request, the received rows make it R + 1, asking for the
// same board again leaves it there, and asking for another period makes it R + 2.
TEST_F(Requests, LeaderboardResetsOnlyForAnotherBoard) {
  connectNow();
  client.requestLeaderboard("poker", "week");
  auto const revision = client.revision;
  receive({{"t", "leaderboard"}, {"game", "poker"}, {"period", "week"}, {"items", {{{"rank", 1}, {"name", "A"}, {"score", 9}}}}});
  ASSERT_EQ(client.leaderboard.rows.size(), 1u);
  EXPECT_EQ(client.revision, revision + 1);

  client.requestLeaderboard("poker", "week");
  // The old rows stay visible while the same board is fetched again.
  EXPECT_EQ(client.leaderboard.rows.size(), 1u);
  EXPECT_EQ(client.revision, revision + 1);

  client.requestLeaderboard("poker", "all");
  // Another board is emptied at the time of the request, before any answer, so rows of the week
  // are not shown under the new period.
  EXPECT_TRUE(client.leaderboard.rows.empty());
  EXPECT_FALSE(client.leaderboard.loaded);
  EXPECT_EQ(client.leaderboard.period, "all");
  EXPECT_EQ(client.revision, revision + 2);
  // All three requests went out: keeping the rows does not save a request.
  EXPECT_EQ(transport.sent.size(), 3u);
}

}  // namespace
}  // namespace orv::test
