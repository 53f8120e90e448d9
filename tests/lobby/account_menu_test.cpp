/*
 * Plays the account menu against a simulated server and checks what is asked, sent and spoken.
 * Choosing a line adds a form to forms, answerForm() submits or dismisses it, and takeSent() gives
 * the messages that went out. Replies go the other way: receive() queues one and frame() lets the
 * menu act on it. heard() returns the speech since its last call, so tests also call it just to
 * discard lines before an exact comparison.
 */
#include "lobby/account_menu.h"

#include <gtest/gtest.h>

#include "frame/casino_lobby.h"
#include "lobby/online_menu.h"
#include "lobby_fixture.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;

class AccountMenuTest : public LobbyTest {
 protected:
  // The menu is opened over a probe screen that serves as its parent, on a connected client. The
  // closing heard() drops what was spoken on opening, so each test starts with no speech pending.
  AccountMenuTest() {
    ctx.push(probe("connection"));
    parent = top();
    connect();
    ctx.push(makeAccountMenu(ctx, parent, {}));
    menu = top();
    heard();
  }

  // Chooses line `line` of the menu on top.
  void choose(int line) { top()->choose(ctx, line); }

  Screen* parent = nullptr;
  // Kept to compare with the screen on top later; tests reach the menu itself through top().
  Screen* menu = nullptr;
};

TEST_F(AccountMenuTest, LinesAndTheirForms) {
  // The remembered name fills in the login and recovery forms, while registering starts with an
  // empty name.
  client.ownName = "Remembered";
  // An open form is not a screen, so the menu stays on top and takes all three choices in a row.
  choose(0);
  choose(1);
  choose(2);
  ASSERT_EQ(forms.size(), 3u);
  // Flattens the fields to tuples so that a whole form is compared at once. Kind 1 is used for
  // passwords and the recovery key, kind 2 for the box to remember the login, which starts
  // checked.
  auto fieldsOf = [](AskedForm const& f) {
    std::vector<std::tuple<std::string, int, std::string, bool>> out;
    for (auto const& x : f.fields) out.emplace_back(x.label, x.kind, x.value, x.checked);
    return out;
  };
  using T = std::vector<std::tuple<std::string, int, std::string, bool>>;
  EXPECT_EQ(forms[0].title, phrase("platform.login"));
  EXPECT_EQ(fieldsOf(forms[0]), (T{{phrase("platform.field_name"), 0, "Remembered", false},
                                   {phrase("platform.field_password"), 1, "", false},
                                   {phrase("platform.field_remember"), 2, "", true}}));
  EXPECT_EQ(forms[1].title, phrase("platform.register"));
  // A new password's field tells its rule.
  auto const withRule = [&](char const* key) {
    // The rule phrase is built around the field's own label, passed as its name argument.
    return phrase("platform.field_password_rule", {Arg("name", phrase(key))});
  };
  EXPECT_EQ(fieldsOf(forms[1]), (T{{phrase("platform.field_name"), 0, "", false},
                                   {withRule("platform.field_password"), 1, "", false},
                                   {phrase("platform.field_confirm"), 1, "", false},
                                   {phrase("platform.field_remember"), 2, "", true}}));
  EXPECT_EQ(forms[2].title, phrase("platform.forgot_password"));
  EXPECT_EQ(fieldsOf(forms[2]), (T{{phrase("platform.field_name"), 0, "Remembered", false},
                                   {phrase("platform.field_recovery"), 1, "", false},
                                   {withRule("platform.field_new_password"), 1, "", false},
                                   {phrase("platform.field_confirm"), 1, "", false},
                                   {phrase("platform.field_remember"), 2, "", true}}));
}

// A form refused, by a check here or by the server, is asked again as the
// player left it, the reason said and the focus on the field to change:
// only that field is emptied when it is a password (a new one with its
// confirmation), a name kept for the host to select. A refusal that names
// no field empties every password.
TEST_F(AccountMenuTest, SubmittedFormsAreCheckedBeforeAnythingIsSentAndAskedAgainWhenRefused) {
  // An empty said marks a case that passes the local checks and reaches the server; such a case
  // needs sent, code and one entry in checks. again lists every field of the form, so it ends with
  // the remember box, whose value is empty.
  struct {
    int line;
    Strings values;
    std::vector<bool> checks;
    std::string said;  // "" when sent, and refused by the server with `code`
    json sent;
    Strings again;  // the form asked again
    int focus;      // its field to change, -1 none
    std::string code = {};
  } const cases[] = {
      {0, {"Ann", ""}, {}, phrase("platform.account_fill_all"), {}, {"Ann", "", ""}, 1},
      {0, {"", "secret"}, {}, phrase("platform.account_fill_all"), {}, {"", "secret", ""}, 0},
      {0, {" x ", "pw"}, {false}, "", {{"t", "login"}, {"name", " x "}, {"password", "pw"}}, {" x ", "", ""}, -1,
       "name_taken"},
      {0, {"Ann", "pw"}, {false}, "", {{"t", "login"}, {"name", "Ann"}, {"password", "pw"}}, {"Ann", "", ""}, 1,
       "wrong_credentials"},
      {0, {"Anne", "pw"}, {false}, "", {{"t", "login"}, {"name", "Anne"}, {"password", "pw"}}, {"Anne", "pw", ""}, 0,
       "no_such_player"},
      {1, {"Al", "short", "other"}, {}, phrase("platform.account_name_invalid"), {}, {"Al", "short", "other", ""}, 0},
      {1, {"Ann", "short", "short"}, {}, phrase("platform.account_password_invalid"), {}, {"Ann", "", "", ""}, 1},
      {1, {"Ann", "password1", "password2"}, {}, phrase("platform.account_password_mismatch"), {},
       {"Ann", "", "", ""}, 1},
      {1, {"Ann", "password1", "password1"}, {true}, "", {{"t", "register"}, {"name", "Ann"}, {"password", "password1"}},
       {"Ann", "password1", "password1", ""}, 0, "name_taken"},
      {1, {"Ann", "password1", "password1"}, {true}, "", {{"t", "register"}, {"name", "Ann"}, {"password", "password1"}},
       {"Ann", "", "", ""}, 1, "password_invalid"},
      {2, {"Ann", "", "password1", "password1"}, {}, phrase("platform.account_fill_all"), {},
       {"Ann", "", "password1", "password1", ""}, 1},
      {2, {"Ann", " - ", "password1", "password1"}, {}, phrase("platform.account_fill_all"), {},
       {"Ann", "", "password1", "password1", ""}, 1},
      {2, {"", "KEY", "password1", "password1"}, {}, phrase("platform.account_fill_all"), {},
       {"", "KEY", "password1", "password1", ""}, 0},
      {2, {"Ann", "KEY", "short", "short"}, {}, phrase("platform.account_password_invalid"), {},
       {"Ann", "KEY", "", "", ""}, 2},
      {2, {"Ann", "ab12-cd34 ef56", "password1", "password1"}, {true}, "",
       {{"t", "recover"}, {"name", "Ann"}, {"recovery", "ab12cd34ef56"}, {"password", "password1"}},
       {"Ann", "", "password1", "password1", ""}, 1, "wrong_recovery"},
  };
  // The recovery key is sent without spaces and dashes: "ab12-cd34 ef56" goes out as
  // "ab12cd34ef56", and " - " counts as not filled in. A name is sent as typed, spaces included.
  // The register case with "Al" breaks several rules at once and shows that the name is checked
  // first. The same code can act differently by form: name_taken points to the name when
  // registering, but to no field at login, where the password is emptied.
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + " " + c.values[0] + "/" + c.values[1] + " " + c.code);
    choose(c.line);
    // Kept now because answering removes the form, and the one asked again must have the same
    // title.
    std::string const title = forms.at(0).title;
    answerForm(true, c.values, c.checks);
    // Read in both branches: for a form that is sent, this also clears earlier speech, so the
    // count after the reply covers the refusal alone.
    Strings const said = heard();
    std::vector<json> const sent = takeSent();
    if (c.said.empty()) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0], c.sent);
      EXPECT_TRUE(client.replyAwaited);
      // The choice to remember is kept on the client and is not part of the message sent.
      EXPECT_EQ(client.remember, c.checks.at(0));
      EXPECT_TRUE(forms.empty()) << "closed while the server answers";
      receive({{"t", "account_error"}, {"code", c.code}});
      frame();
      EXPECT_EQ(heard().size(), 1u) << "the refusal said";
    } else {
      // A local refusal speaks its reason and nothing else, and no message leaves the client.
      EXPECT_EQ(said, Strings{c.said});
      EXPECT_TRUE(sent.empty());
    }
    ASSERT_EQ(forms.size(), 1u) << "the refused form asked again";
    EXPECT_EQ(forms[0].title, title);
    Strings values;
    // Stays -1 when no field has the focus, which is what a refusal naming no field expects.
    int focus = -1;
    for (std::size_t i = 0; i < forms[0].fields.size(); ++i) {
      FormField const& f = forms[0].fields[i];
      values.push_back(f.value);
      if (f.focus) {
        EXPECT_EQ(focus, -1) << "one field to change";
        focus = static_cast<int>(i);
      }
    }
    EXPECT_EQ(values, c.again);
    EXPECT_EQ(focus, c.focus);
    // Dismisses the form asked again, since the next case reads its own form from forms.at(0).
    answerForm(false);
    heard();
    EXPECT_TRUE(forms.empty());
  }
}

TEST_F(AccountMenuTest, AnswersOfTheServer) {
  // A wrong password is told as the server's code, not as a password typed
  // in the lobby.
  receive({{"t", "account_error"}, {"code", "wrong_credentials"}});
  // No form was submitted before this refusal, so only the spoken phrase is checked.
  frame();
  EXPECT_EQ(heard(), Strings{phrase("platform.account_wrong_credentials")});
  // The common answers of the lobby are not this menu's.
  receive({{"t", "password_changed"}, {"token", "x"}});
  frame();
  EXPECT_EQ(heard(), Strings{});
  // Casino events stay queued for the lobby.
  receive({{"t", "joined"}, {"name", "Bob"}});
  frame();
  EXPECT_EQ(heard(), Strings{});
  // The event must survive the frame, since the menu only leaves it for the lobby to handle later.
  EXPECT_FALSE(client.events.empty());

  receive({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok"}});
  receive({{"t", "casino"}, {"players", {{{"name", "Ann"}}}}});
  frame();
  // The login and the casino state arrive before the same frame, which must then have opened the
  // lobby.
  FoundLobby const lobby = topCasinoMenu(ctx);
  EXPECT_EQ(lobby.menu, top());
  // The lobby takes over the account menu's parent.
  EXPECT_EQ(lobby.parent, parent);
  EXPECT_EQ(ctx.screens.size(), 2u);  // in the account menu's place
}

TEST_F(AccountMenuTest, AfterARefusedSignInTheFormComesBackWithTheNameButNotThePassword) {
  choose(0);
  answerForm(true, {"Ann", "wrong"}, {false});
  takeSent();
  receive({{"t", "account_error"}, {"code", "wrong_credentials"}});
  frame();
  EXPECT_EQ(heard(), Strings{phrase("platform.account_wrong_credentials")});
  // Drops the form that was asked again after the refusal, so that forms holds just the two opened
  // next.
  forms.clear();
  choose(0);
  // The typed name must carry over to the recovery form as well, though it was entered at login.
  choose(2);
  ASSERT_EQ(forms.size(), 2u);
  for (AskedForm const& form : forms) {
    SCOPED_TRACE(form.title);
    // Ensures that the loop below really reaches the password fields.
    ASSERT_GE(form.fields.size(), 3u);
    EXPECT_EQ(form.fields[0].value, "Ann");
    for (std::size_t i = 1; i < form.fields.size(); ++i) EXPECT_EQ(form.fields[i].value, "") << i;
  }
}

TEST_F(AccountMenuTest, RegisteredOpensTheRecoveryKeyInItsPlace) {
  receive({{"t", "registered"}, {"name", "Ann"}, {"token", "tok"}, {"recovery", ""}});
  receive({{"t", "casino"}});
  frame();
  // Still two screens: the new one has replaced the account menu and kept its parent, so it was
  // not stacked on top.
  ASSERT_EQ(ctx.screens.size(), 2u);
  EXPECT_NE(top(), menu);
  EXPECT_EQ(dynamic_cast<OnlineMenu*>(top())->parent, parent);
}

TEST_F(AccountMenuTest, LeavingDisconnects) {
  // Leaves once by the menu's last line and once by the Back action. The first pass closes both
  // the connection and the menu, so the second has to connect and push a new one, this time with a
  // notice that must be spoken first.
  for (bool byBack : {false, true}) {
    if (byBack) {
      connect();
      ctx.push(makeAccountMenu(ctx, parent, "Notice"));
      EXPECT_EQ(heard().front(), "Notice");
      press(actions::Back);
    } else {
      choose(3);
    }
    EXPECT_EQ(client.status, net::Status::Offline);
    EXPECT_EQ(top(), parent);
    frame();
  }
}

}  // namespace
}  // namespace orv::test
