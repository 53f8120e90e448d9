/*
 * Checks the wording chosen for server replies and the effects of friend and table actions. The
 * text tests build replies or events by hand and compare the result with the phrase expected for
 * the same arguments. The action tests share a signed-in player with a known friend list, call an
 * action, then inspect the outgoing messages, the spoken lines and the screen stack. Joining a
 * table depends on a lobby being on that stack, so tests that expect a join push one first.
 */
#include "lobby/online_texts.h"

#include <gtest/gtest.h>

#include "frame/casino_lobby.h"
#include "lobby/casino_menu.h"
#include "lobby/friends_texts.h"
#include "lobby/online_actions.h"
#include "lobby/online_menu.h"
#include "lobby_fixture.h"
#include "net/records.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;

// Needs no setup beyond the base fixture: the text functions work from their arguments, without a
// sign-in or any screen pushed here.
class OnlineTexts : public LobbyTest {};

// The same code can give different texts. wrong_credentials depends on signedIn; banned counts
// days for 3 but is permanent for 0 and -2; need_players names the number at 3 but not at 2;
// reserved_table changes once a name is present.
TEST_F(OnlineTexts, ErrorTextFollowsTheRulesInOrder) {
  struct {
    std::string code;
    // Holds one player's name or a ready-made list such as "Bob, Cy", which goes into the phrase
    // unchanged.
    std::string name;
    long long number;
    bool signedIn;
    // For refuses_whatever this is the bare key: codes starting with refuses_ build their key from
    // the code, and a key without a phrase comes back as itself. Other unknown codes, and an empty
    // one, fall back to the busy text.
    std::string text;
  } const cases[] = {
      {"wrong_credentials", "", 0, true, phrase("platform.account_wrong_password")},
      {"wrong_credentials", "", 0, false, phrase("platform.account_wrong_credentials")},
      {"not_logged_in", "", 0, true, phrase("platform.account_session_expired")},
      {"banned", "", 0, false, phrase("platform.account_banned_forever")},
      {"banned", "", -2, false, phrase("platform.account_banned_forever")},
      {"banned", "", 3, false, phrase("platform.account_banned_days", {Arg("n", 3)})},
      {"chat_muted", "", 5, true, phrase("platform.chat_muted", {Arg("n", 5)})},
      {"rename_too_soon", "", 2, true, phrase("platform.account_rename_too_soon", {Arg("n", 2)})},
      {"too_many_saved", "", 10, true, phrase("platform.account_too_many_saved", {Arg("n", 10)})},
      {"too_many_friends", "", 100, true, phrase("platform.account_too_many_friends", {Arg("n", 100)})},
      {"players_missing", "Bob, Cy", 0, true, phrase("platform.account_players_missing", {Arg("names", "Bob, Cy")})},
      {"need_players", "", 2, true, phrase("platform.account_need_players")},
      {"need_players", "", 3, true, phrase("platform.account_need_players_n", {Arg("n", 3)})},
      {"refuses_messages", "Bob", 0, true, phrase("platform.account_refuses_messages", {Arg("name", "Bob")})},
      {"refuses_whatever", "Bob", 0, true, "platform.account_refuses_whatever"},
      {"reserved_table", "", 0, true, phrase("platform.account_reserved_table")},
      {"reserved_table", "Bob", 0, true, phrase("platform.account_reserved_table_names", {Arg("names", "Bob")})},
      {"table_full", "", 0, true, phrase("platform.account_table_full")},
      {"session_expired", "", 0, false, phrase("platform.account_session_expired")},
      {"no_such_code", "", 0, true, phrase("platform.account_busy")},
      {"", "", 0, true, phrase("platform.account_busy")},
      {"busy", "", 0, true, phrase("platform.account_busy")},
  };
  for (auto const& c : cases) {
    // A fresh reply for every case keeps one case's name or number from leaking into the next.
    net::Reply reply;
    reply.kind = "account_error";
    reply.code = c.code;
    reply.name = c.name;
    reply.number = c.number;
    EXPECT_EQ(online::errorText(ctx, reply, c.signedIn), c.text) << c.code << " " << c.number;
  }
}

// The four numbers differ, so swapped score, best, week or all values would change the sentence.
TEST_F(OnlineTexts, PlaceAndGameName) {
  net::GameEvent e;
  e.total = 40;
  e.best = 50;
  e.week = 2;
  e.all = 3;
  EXPECT_EQ(online::placeText(ctx, e),
            phrase("platform.leaderboard_place", {Arg("score", 40), Arg("best", 50), Arg("week", 2), Arg("all", 3)}));
  EXPECT_EQ(online::gameName(lang, "blackjack"), phrase("blackjack.name"));
  // An unknown game has no phrase, so the lookup returns its key, "bj.name", rather than an empty
  // text.
  EXPECT_EQ(online::gameName(lang, "bj"), "bj.name");
}

// Signs in as Ann with Bob as a friend sitting at table 9, Cy waiting for an answer and no
// outgoing requests. The actions look names up in this list.
class OnlineActions : public LobbyTest {
 protected:
  OnlineActions() {
    ctx.push(probe("connection"));
    parent = top();
    signIn("Ann");
    receive({{"t", "friends"},
             {"items", {{{"name", "Bob"}, {"where", "table"}, {"table", 9}, {"game", "poker"}}}},
             {"incoming", {"Cy"}},
             {"outgoing", nlohmann::json::array()}});
    frame();
    // Forgets what signing in sent, so the tests count just the messages their own actions cause.
    transport.sent.clear();
  }
  Screen* parent = nullptr;
};

// Without a lobby the call returns false and sends nothing. With one, it closes the two screens
// above it and sends a single join_table for the given id.
TEST_F(OnlineActions, GoingToATableNeedsTheLobbyOnTheStack) {
  EXPECT_FALSE(online::goToTable(ctx, 9));
  EXPECT_TRUE(transport.sent.empty());

  ctx.push(makeCasinoMenu(ctx, parent, {}));
  Screen* lobby = top();
  ctx.push(probe("above"));
  ctx.push(probe("further"));
  EXPECT_TRUE(online::goToTable(ctx, 9));
  EXPECT_EQ(top(), lobby);
  auto const sent = takeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (nlohmann::json{{"t", "join_table"}, {"id", 9}, {"code", ""}}));
}

TEST_F(OnlineActions, AtARunningGameThePlayerIsBusy) {
  ctx.push(makeCasinoMenu(ctx, parent, {}));
  receive({{"t", "table"}, {"id", 4}, {"game", "poker"}, {"host", "Ann"}, {"players", {"Ann"}}, {"playing", true}});
  frame();
  heard();
  ctx.push(probe("game"));
  Screen* game = top();
  // Anything sent while entering the table is dropped, so the emptiness check below concerns the
  // Join alone. The refusal must also leave the game screen on top.
  transport.sent.clear();
  online::doFriendAction(ctx, friends::Join, "bob");
  EXPECT_EQ(heard(), Strings{phrase("platform.invite_busy")});
  EXPECT_EQ(top(), game);
  EXPECT_TRUE(transport.sent.empty());
}

TEST_F(OnlineActions, FriendActionsSendTheirMessages) {
  struct {
    int action;
    std::string name;
    // A nullptr in the table becomes JSON null, which the loop tests with is_null(). The values 8
    // and -1 must be ignored, and Message sends nothing by the call itself.
    nlohmann::json sent;  // null: nothing
  } const cases[] = {
      {friends::Request, "Dan", {{"t", "friend_request"}, {"name", "Dan"}}},
      {friends::Accept, "Cy", {{"t", "friend_accept"}, {"name", "Cy"}}},
      {friends::Refuse, "Cy", {{"t", "friend_refuse"}, {"name", "Cy"}}},
      {friends::Cancel, "Dan", {{"t", "friend_cancel"}, {"name", "Dan"}}},
      {friends::Invite, "Bob", {{"t", "invite"}, {"name", "Bob"}}},
      {friends::Message, "Bob", nullptr},
      {friends::Join, "Dan", nullptr},  // no friend: nothing
      {8, "Bob", nullptr},
      {-1, "Bob", nullptr},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.action);
    // No lobby is on the stack here, so requests, answers and invitations are shown to work
    // without one.
    online::doFriendAction(ctx, c.action, c.name);
    auto const sent = takeSent();
    if (c.sent.is_null()) {
      EXPECT_TRUE(sent.empty());
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0], c.sent);
    }
  }
}

TEST_F(OnlineActions, RemovingAsksFirst) {
  ctx.push(makeCasinoMenu(ctx, parent, {}));
  heard();
  // The dialog opens on No, so the first round's plain Activate declines and sends nothing. The
  // second round presses Up first to reach Yes, and one friend_remove goes out.
  for (bool yes : {false, true}) {
    online::doFriendAction(ctx, friends::Remove, "Bob");
    ASSERT_TRUE(isDialogMenu(top()));
    EXPECT_EQ(heard().at(0), phrase("platform.friend_remove_confirm", {Arg("name", "Bob")}));
    // The dialog falls back to the screen beneath the lobby, the same parent the lobby was given,
    // not to the lobby itself.
    EXPECT_EQ(dynamic_cast<OnlineMenu*>(top())->parent, parent);
    if (yes) press(actions::Up);
    press(actions::Activate);
    auto const sent = takeSent();
    EXPECT_EQ(sent.size(), yes ? 1u : 0u);
    if (yes) {
      EXPECT_EQ(sent.at(0), (nlohmann::json{{"t", "friend_remove"}, {"name", "Bob"}}));
    }
  }
}

TEST_F(OnlineActions, JoiningAFriendGoesToTheirTable) {
  ctx.push(makeCasinoMenu(ctx, parent, {}));
  ctx.push(probe("above"));
  // The lower-case "bob" still finds Bob, and the table id 9 comes from his entry in the friend
  // list. The probe over the lobby is closed on the way.
  online::doFriendAction(ctx, friends::Join, "bob");
  auto const sent = takeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value("id", 0), 9);
  EXPECT_TRUE(topCasinoMenu(ctx));
  EXPECT_EQ(top(), topCasinoMenu(ctx).menu);
}

}  // namespace
}  // namespace orv::test
