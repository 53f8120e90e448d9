#include "lobby/casino_menu.h"

#include <gtest/gtest.h>

#include "frame/display.h"
#include "lobby_fixture.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;

class CasinoTest : public LobbyTest {
 protected:
  CasinoTest() {
    ctx.push(probe("connection"));
    parent = top();
    signIn("Ann");
    receive({{"t", "casino"}, {"players", {{{"name", "Ann"}}, {{"name", "Bob"}}}}, {"accounts", 7}});
    ctx.push(makeCasinoMenu(ctx, parent, "Welcome back"));
    lobby = top();
  }

  Display shown() {
    Display d;
    top()->display(ctx, d);
    return d;
  }

  Screen* parent = nullptr;
  Screen* lobby = nullptr;
};

// The list of tables follows the sign-in's answer, a frame or more after
// it: the entry waits for it, and counts the tables open, not none.
TEST_F(CasinoTest, EntrySaysTheNoticeThenTheTitleWithItsCountsOnceTheTablesAreListed) {
  frame();
  EXPECT_EQ(heard(), Strings{}) << "said before the list of tables came";
  nlohmann::json items = nlohmann::json::array();
  for (int id = 1; id <= 3; ++id) items.push_back({{"id", id}, {"game", "poker"}, {"host", "Bob"}});
  receive({{"t", "tables"}, {"items", items}});
  frame();
  EXPECT_EQ(heard(), (Strings{"Welcome back", phrase("platform.casino_title", {Arg("name", "Ann"), Arg("n", 2)}),
                              phrase("platform.casino_tables", {Arg("n", 3)})}));
  receive({{"t", "joined"}, {"name", "Cy"}});
  EXPECT_EQ(shown().title, phrase("platform.casino_title", {Arg("name", "Ann"), Arg("n", 3)}));
  press(actions::Help);
  EXPECT_EQ(heard(), Strings{phrase("platform.casino_help")});
}

// Back after a lost connection, the list that ends the entry's wait tells
// that the player's table closed meanwhile: that news follows the entry,
// which once dropped it as a screen's old line.
TEST_F(CasinoTest, NewsThatCameWithTheListIsSaidAfterTheEntry) {
  frame();
  client.tableAtLoss = 7;
  receive({{"t", "tables"}, {"items", nlohmann::json::array()}});
  frame();
  EXPECT_EQ(heard(), (Strings{"Welcome back", phrase("platform.casino_title", {Arg("name", "Ann"), Arg("n", 2)}),
                              phrase("platform.casino_tables", {Arg("n", 0)}), phrase("platform.table_closed_away")}));
}

// A server that sends no list, or a key pressed meanwhile, does not leave
// the player in silence; the key's answer is not held by the entry.
TEST_F(CasinoTest, TheEntryWaitsForTheListOnlySoLong) {
  Strings const entry{"Welcome back", phrase("platform.casino_title", {Arg("name", "Ann"), Arg("n", 2)}),
                      phrase("platform.casino_tables", {Arg("n", 0)})};
  for (double t = 0; t < CasinoMenu::kListWait - 0.1; t += 0.1) frame(0.1);
  EXPECT_EQ(heard(), Strings{});
  frame(0.2);
  EXPECT_EQ(heard(), entry);

  ctx.pop();
  ctx.push(makeCasinoMenu(ctx, parent, "Welcome back"));
  heard();
  press(actions::Down);
  EXPECT_EQ(heard(), Strings{phrase("platform.table_create")}) << "the key is answered at once";
  for (double t = 0; t < CasinoMenu::kListWait + 0.5; t += 0.1) frame(0.1);
  EXPECT_EQ(heard(), Strings{}) << "nor is the entry said over it later";
}

TEST_F(CasinoTest, ItsLinesAreTheLobbysInOrder) {
  Strings const all{"platform.casino_tables", "platform.table_create",  "platform.saved_title",
                    "platform.casino_players", "platform.casino_all_players", "platform.casino_admin",
                    "platform.casino_account", "platform.casino_leave"};
  Strings keys;
  for (auto const& line : shown().lines) keys.push_back(line.substr(0, line.find(' ')));
  // An in-order part of the eight, ending with the account and leaving.
  auto at = all.begin();
  for (auto const& key : keys) {
    at = std::find(at, all.end(), key);
    ASSERT_NE(at, all.end()) << key << " is out of order or unknown";
  }
  ASSERT_GE(keys.size(), 2u);
  EXPECT_EQ(Strings(keys.end() - 2, keys.end()), (Strings{"platform.casino_account", "platform.casino_leave"}));
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "platform.casino_admin"), 0);
}

TEST_F(CasinoTest, LeavingDisconnectsAndReturnsToTheParent) {
  for (bool byBack : {false, true}) {
    if (byBack) {
      signIn("Ann");
      ctx.push(makeCasinoMenu(ctx, parent, {}));
      press(actions::Back);
    } else {
      top()->choose(ctx, static_cast<int>(shown().lines.size()) - 1);
    }
    EXPECT_EQ(sentTypes(), Strings{"bye"});
    transport.sent.clear();
    EXPECT_EQ(client.status, net::Status::Offline);
    EXPECT_EQ(top(), parent);
    frame();
  }
}

class MyAccountTest : public CasinoTest {
 protected:
  MyAccountTest() {
    client.loginName = "ann@login";
    top()->choose(ctx, static_cast<int>(shown().lines.size()) - 2);
    heard();
  }
};

TEST_F(MyAccountTest, ItsLinesFollowTheNames) {
  EXPECT_EQ(shown().lines, (Strings{phrase("platform.login_name_line", {Arg("name", "ann@login")}),
                                    phrase("platform.change_name", {Arg("name", "Ann")}),
                                    phrase("platform.change_password"), phrase("platform.logout"),
                                    phrase("platform.delete_account"), phrase("platform.back")}));
  top()->choose(ctx, 0);
  EXPECT_EQ(heard(), Strings{phrase("platform.login_name_line", {Arg("name", "ann@login")})});

  receive({{"t", "renamed_self"}, {"name", "Annie"}});
  frame();
  EXPECT_EQ(heard(), Strings{phrase("platform.renamed_self", {Arg("name", "Annie")})});
  EXPECT_EQ(shown().lines[0], phrase("platform.login_name_line", {Arg("name", "ann@login")}));
  EXPECT_EQ(shown().lines[1], phrase("platform.change_name", {Arg("name", "Annie")}));
  press(actions::Back);
  EXPECT_EQ(shown().title, phrase("platform.casino_title", {Arg("name", "Annie"), Arg("n", 2)}));
}

// A change of password refused, here or by the server, is asked again at
// once, the focus on the field to change, and only that field emptied (a
// new password with its confirmation); the other forms close.
TEST_F(MyAccountTest, FormsAreCheckedBeforeAnythingIsSent) {
  std::string const e4 = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";  // 8 bytes
  struct {
    int line;
    Strings values;
    std::string said;  // "" when sent
    nlohmann::json sent;
    int focus;  // the field to change of the form asked again, -1 none
    Strings again = {};  // the values of the form asked again
  } const cases[] = {
      {1, {""}, phrase("platform.account_fill_all"), {}, -1},
      {1, {"Ann"}, "", {{"t", "rename"}, {"name", "Ann"}}, -1},
      {2, {"", "", ""}, phrase("platform.account_fill_all"), {}, 0, {"", "", ""}},
      {2, {"", "password1", "password1"}, phrase("platform.account_fill_all"), {}, 0, {"", "password1", "password1"}},
      {2, {"old", "", ""}, phrase("platform.account_password_invalid"), {}, 1, {"old", "", ""}},
      {2, {"old", "seven77", "seven77"}, phrase("platform.account_password_invalid"), {}, 1, {"old", "", ""}},
      {2, {"old", std::string(129, 'x'), std::string(129, 'x')}, phrase("platform.account_password_invalid"), {}, 1,
       {"old", "", ""}},
      {2, {"old", "password1", "password2"}, phrase("platform.account_password_mismatch"), {}, 1, {"old", "", ""}},
      {2, {"old", e4, e4}, "", {{"t", "change_password"}, {"old", "old"}, {"new", e4}}, -1},
      {4, {""}, phrase("platform.account_fill_all"), {}, -1},
      {4, {"pw"}, "", {{"t", "delete_account"}, {"password", "pw"}}, -1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + " " + c.values[0]);
    top()->choose(ctx, c.line);
    ASSERT_EQ(forms.size(), 1u);
    answerForm(true, c.values);
    auto const sent = takeSent();
    if (c.said.empty()) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0], c.sent);
      client.replyAwaited = false;
    } else {
      EXPECT_EQ(heard(), Strings{c.said});
      EXPECT_TRUE(sent.empty());
    }
    ASSERT_EQ(forms.size(), c.focus < 0 ? 0u : 1u);
    if (c.focus >= 0) {
      Strings values;
      for (std::size_t i = 0; i < forms[0].fields.size(); ++i) {
        values.push_back(forms[0].fields[i].value);
        EXPECT_EQ(forms[0].fields[i].focus, static_cast<int>(i) == c.focus);
      }
      EXPECT_EQ(values, c.again);
      answerForm(false);
    }
    heard();
  }
}

TEST_F(MyAccountTest, AWrongCurrentPasswordAsksAgainAsTheSignInDoes) {
  // Refused by the server: a wrong current password is typed again, the
  // new ones kept; a new password refused is typed again with its
  // confirmation, the current one kept.
  struct {
    char const* code;
    int focus;
    Strings again;
  } const cases[] = {{"wrong_credentials", 0, {"", "password1", "password1"}},
                     {"password_invalid", 1, {"old", "", ""}}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.code);
    top()->choose(ctx, 2);
    answerForm(true, {"old", "password1", "password1"});
    EXPECT_EQ(sentTypes(), Strings{"change_password"});
    transport.sent.clear();
    EXPECT_TRUE(forms.empty()) << "closed while the server answers";
    receive({{"t", "account_error"}, {"code", c.code}});
    frame();
    EXPECT_FALSE(heard().empty());
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0].title, phrase("platform.change_password"));
    Strings values;
    for (std::size_t i = 0; i < forms[0].fields.size(); ++i) {
      values.push_back(forms[0].fields[i].value);
      EXPECT_EQ(forms[0].fields[i].focus, static_cast<int>(i) == c.focus) << i;
    }
    EXPECT_EQ(values, c.again);
    answerForm(false);
    heard();
  }
  // A change made: nothing asked again, nor by a later refusal of another
  // request.
  top()->choose(ctx, 2);
  answerForm(true, {"old", "password1", "password1"});
  receive({{"t", "password_changed"}});
  frame();
  EXPECT_EQ(heard(), Strings{phrase("platform.password_changed")});
  receive({{"t", "account_error"}, {"code", "wrong_credentials"}});
  frame();
  heard();
  EXPECT_TRUE(forms.empty());
}

TEST_F(MyAccountTest, TheRenameFormOpensWithTheCurrentName) {
  top()->choose(ctx, 1);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].title, phrase("platform.change_name_title"));
  EXPECT_EQ(forms[0].fields.at(0).value, "Ann");
  EXPECT_EQ(forms[0].fields.at(0).kind, FormField::Text);
}

TEST_F(MyAccountTest, SigningOutLeavesTheAccountMenuOfTheSameConnection) {
  top()->choose(ctx, 3);
  EXPECT_EQ(sentTypes(), Strings{"logout"});
  top()->choose(ctx, 3);  // refused while the answer is owed
  EXPECT_EQ(sentTypes(), Strings{"logout"});
  receive({{"t", "logged_out"}});
  frame();
  ASSERT_EQ(ctx.screens.size(), 2u);
  EXPECT_EQ(ctx.screens[0].get(), parent);
  EXPECT_FALSE(topCasinoMenu(ctx));
  EXPECT_EQ(heard().at(0), phrase("platform.logged_out"));
  EXPECT_EQ(client.status, net::Status::Connected);
  EXPECT_FALSE(client.loggedIn);
}

}  // namespace
}  // namespace orv::test
