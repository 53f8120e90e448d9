// The keys of online play that work on every screen: inviting and joining
// an invitation, the table's privacy and the spectator's seat, who hosts,
// and leaving the table; and the invite menu they open.

#include "lobby/invite_menu.h"

#include <gtest/gtest.h>

#include "table_fixture.h"

namespace orv::test {
namespace {

using nlohmann::json;

class TableKeysTest : public AtTableTest {
 protected:
  // Clears what was spoken earlier, so the result holds only the reply to this key.
  Strings answerTo(Action key) {
    heard();
    press(key);
    return heard();
  }
  // Delivers an invitation and lets a frame handle it; its announcement is dropped so that later
  // checks hear only the answer to a key.
  void invitedBy(std::string const& name, int table) {
    receive({{"t", "invited"}, {"from", name}, {"game", "poker"}, {"table", table}});
    frame();
    heard();
  }
};

// Goes through three states in turn: in the casino without a table, signed in with the casino
// taken off the stack, and disconnected.
TEST_F(TableKeysTest, AwayFromAnOnlineTableTheKeysSaySo) {
  EXPECT_EQ(answerTo(actions::Invite), Strings{phrase("platform.invite_not_seated")});
  EXPECT_EQ(answerTo(actions::JoinInvitation), Strings{phrase("platform.invite_none")});
  for (Action key : {actions::TablePrivacy, actions::Spectator, actions::WhoHosts, actions::TableKey}) {
    EXPECT_EQ(answerTo(key), Strings{phrase("platform.not_at_table")}) << key;
  }
  EXPECT_TRUE(transport.sent.empty());

  // Signed in without the casino on the stack, the invitation keys are the
  // top screen's.
  ctx.popTo(parent);
  // The probe notes what reaches it in events. Older entries are cleared, so the one left proves
  // that the key was passed down to the top screen.
  events.clear();
  press(actions::Invite);
  EXPECT_EQ(events, Strings{"connection input"});

  // Once the connection has ended the keys are answered with speech again, although the same probe
  // is still on top.
  client.end(net::Status::Lost, "test");
  EXPECT_EQ(answerTo(actions::Invite), Strings{phrase("platform.invite_offline")});
  EXPECT_EQ(answerTo(actions::JoinInvitation), Strings{phrase("platform.invite_offline")});
}

// The host is given as "ANN" in one case while the player signed in as "Ann", so the role must be
// matched without regard to case. An administrator may change the privacy of Bob's table; a plain
// guest hears a refusal and nothing is sent.
TEST_F(TableKeysTest, PrivacyIsTheHostsOrAnAdministratorsAndTheSpectatorKeyAnyones) {
  struct Case {
    std::string host;
    bool admin;
    bool isPrivate;
    Strings said;
    std::vector<json> sent;
  } const cases[] = {
      {"ANN", false, false, {}, {{{"t", "set_table_private"}, {"private", true}}}},
      {"Ann", false, true, {}, {{{"t", "set_table_private"}, {"private", false}}}},
      {"Bob", true, false, {}, {{{"t", "set_table_private"}, {"private", true}}}},
      {"Bob", false, false, {"platform.account_not_host"}, {}},
  };
  for (auto const& c : cases) {
    client.admin = c.admin;
    sit({{"host", c.host}, {"private", c.isPrivate}});
    Strings said = answerTo(actions::TablePrivacy);
    // Only the phrase key, the part before the first space, is compared, so the table of cases
    // needs no arguments.
    for (auto& key : said) key = key.substr(0, key.find(' '));
    EXPECT_EQ(said, c.said) << c.host;
    EXPECT_EQ(takeSent(), c.sent) << c.host;
    press(actions::Spectator);
    EXPECT_EQ(takeSent(), (std::vector<json>{{{"t", "toggle_spectator"}}}));
    // Takes the menu off before the next case, whose sit() then opens a fresh one.
    receive({{"t", "table_left"}});
    frame();
  }
}

TEST_F(TableKeysTest, WhoHostsNamesTheOnlineHostOrThePlayer) {
  sit({{"host", "ann"}});
  EXPECT_EQ(answerTo(actions::WhoHosts), Strings{phrase("platform.host_is_me")});
  change({{"host", "Bob"}});
  EXPECT_EQ(answerTo(actions::WhoHosts), Strings{phrase("platform.host_is", {Arg("name", "Bob")})});
}

TEST_F(TableKeysTest, TheTableKeyLeavesAtOnceUnlessThePlayerPlaysARunningGame) {
  sit();
  press(actions::TableKey);
  EXPECT_EQ(takeSent(), (std::vector<json>{{{"t", "leave_table"}}}));
  // No server answers here, so the wait for a reply is ended by hand before the next leave.
  client.replyAwaited = false;

  change({{"playing", true}, {"spectators", {"Ann"}}, {"players", {"Bob"}}});
  press(actions::TableKey);
  EXPECT_EQ(takeSent(), (std::vector<json>{{{"t", "leave_table"}}})) << "a spectator leaves at once";
  client.replyAwaited = false;

  // Members are merged into the last table sent, so the spectators must be emptied explicitly;
  // otherwise Ann would be listed as both onlooker and player.
  change({{"players", {"Bob", "ANN"}}, {"spectators", json::array()}});
  Screen* const menu = top();
  press(actions::TableKey);
  EXPECT_EQ(shown().title, phrase("platform.leave_table_confirm"));
  EXPECT_EQ(selectedLine(), 1);
  press(actions::Back);
  EXPECT_EQ(top(), menu);
  EXPECT_TRUE(transport.sent.empty());
  press(actions::TableKey);
  top()->choose(ctx, 0);
  EXPECT_EQ(top(), menu);
  EXPECT_EQ(takeSent(), (std::vector<json>{{{"t", "leave_table"}}}));
}

TEST_F(TableKeysTest, InvitingOpensTheListOnlyAtATableWhoseGameWaits) {
  // The invite list is drawn from these casino players, so they have to arrive before it is
  // opened.
  receive({{"t", "casino"},
           {"players", {{{"name", "ANN"}}, {{"name", "Bob"}}, {{"name", "Cy"}}, {{"name", "Dee"}}}}});
  sit({{"players", {"Ann", "Bob"}}, {"spectators", {"Cy"}}});
  Screen* const menu = top();
  press(actions::Invite);
  EXPECT_EQ(shown().title, phrase("platform.invite_title"));
  EXPECT_EQ(lines(), (Strings{"Cy", "Dee"})) << "not me, not a seated player; an onlooker may be asked";
  press(actions::Down);
  press(actions::Activate);
  EXPECT_EQ(top(), menu);
  EXPECT_EQ(takeSent(), (std::vector<json>{{{"t", "invite"}, {"name", "Dee"}}}));

  change({{"playing", true}});
  EXPECT_EQ(answerTo(actions::Invite), Strings{phrase("platform.invite_playing")});
}

TEST_F(TableKeysTest, AloneTheInviteListSaysNobody) {
  sit({{"players", {"Ann"}}});
  press(actions::Invite);
  EXPECT_EQ(lines(), Strings{phrase("platform.invite_nobody")});
  Screen* const list = top();
  // The line saying nobody is there can be activated like a name, but must neither send an
  // invitation nor close the list.
  press(actions::Activate);
  EXPECT_EQ(top(), list);
  EXPECT_TRUE(transport.sent.empty());
  press(actions::Back);
  EXPECT_NE(top(), list);
}

TEST_F(TableKeysTest, JoiningAnInvitationGoesThroughTheLobbyUnlessAGameRuns) {
  sit();
  invitedBy("Cy", 9);
  // The invitation comes before the game starts: the refusal must not use it up, since the same
  // one is joined further down.
  change({{"playing", true}});
  EXPECT_EQ(answerTo(actions::JoinInvitation), Strings{phrase("platform.invite_busy")});
  EXPECT_TRUE(transport.sent.empty());

  change({{"playing", false}});
  // Going back to the lobby may speak first, so only the last line is compared.
  EXPECT_EQ(answerTo(actions::JoinInvitation).back(), phrase("platform.invite_joining", {Arg("name", "Cy")}));
  EXPECT_EQ(top(), lobby);
  EXPECT_EQ(takeSent(), (std::vector<json>{{{"t", "join_table"}, {"id", 9}, {"code", ""}}}));
  // Joining uses the invitation up, so a second press finds none.
  EXPECT_EQ(answerTo(actions::JoinInvitation), Strings{phrase("platform.invite_none")});
}

}  // namespace
}  // namespace orv::test
