/*
 * Exercises the menus a signed-in player uses: how they react to a lost connection, to server
 * replies and events, to form answers and to confirmations. Every test signs in, stacks menus over
 * one shared parent screen, then drives them with messages, key presses and frames. A message
 * handed over by receive() is spoken or acted on by the menu on top when a frame runs, so most
 * checks follow a frame() call. Results are read from the screen stack, from the lines recorded in
 * ran, and from heard(), which drains the speech so far; an extra or missing heard() call
 * therefore shifts what the next check sees.
 */
#include "lobby/online_menu.h"

#include <gtest/gtest.h>

#include "frame/casino_lobby.h"
#include "lobby/casino_menu.h"
#include "lobby_fixture.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;

// Declines server events but is otherwise an ordinary OnlineMenu, so a test can show that an event
// arriving under it stays pending instead of being lost.
class QuietMenu : public OnlineMenu {
 public:
  using OnlineMenu::OnlineMenu;
  bool receivesEvents() const override { return false; }
};

// Puts a probe at the bottom of the stack before each test, so a stack holding just the parent has
// size 1 and every menu pushed by pushMenu() adds one.
class OnlineMenuTest : public LobbyTest {
 protected:
  OnlineMenuTest() {
    ctx.push(probe("parent"));
    parent = top();
  }

  // A menu over the parent with two lines; "run" records its activation.
  OnlineMenu& pushMenu(std::unique_ptr<OnlineMenu> menu = nullptr) {
    // The default menu names the fixture's parent as the screen to fall back to; tests that need
    // another parent or type pass their own menu, which still gets the two lines below.
    if (!menu) menu = std::make_unique<OnlineMenu>(parent, [] { return std::string("Menu"); });
    menu->items.push_back({[] { return std::string("run"); }, [this](Context&) { ran.push_back("run"); }});
    menu->items.push_back({[] { return std::string("other"); }, [this](Context&) { ran.push_back("other"); }});
    // Taken before the move, because the stack owns the menu afterwards. The reference dangles
    // once the menu is popped; from then on only its address may be used.
    OnlineMenu& ref = *menu;
    ctx.push(std::move(menu));
    // Drops what opening the menu said, so a test's next heard() starts with the effects of its
    // own steps.
    heard();
    return ref;
  }

  // Borrowed from the context's stack, which owns the screen; it is valid only while the probe
  // stays on that stack.
  Screen* parent = nullptr;
  Strings ran;
};

TEST_F(OnlineMenuTest, LeavesForItsParentOnceTheConnectionIsNotUp) {
  signIn();
  pushMenu();
  ctx.push(probe("above"));  // only the top screen updates
  OnlineMenu& menu = pushMenu();
  frame();
  EXPECT_EQ(top(), &menu);

  // The stack is now parent, menu, probe, menu. One frame must remove all three screens above the
  // parent, including the probe, which is not an OnlineMenu.
  client.end(net::Status::Lost, "test");
  frame();
  EXPECT_EQ(top(), parent);
  EXPECT_EQ(ctx.screens.size(), 1u);
}

// While a reply is owed, Activate does nothing, whether it comes as a key or through choose(), but
// Select still runs the line. That is why ran goes from empty to one entry and reaches two only
// after the answer.
TEST_F(OnlineMenuTest, ActivationWaitsForTheAnswerTheServerOwes) {
  signIn();
  pushMenu();
  client.logout();  // awaits a reply
  press(actions::Activate);
  release(actions::Activate);
  ctx.screens.back()->choose(ctx, 0);
  EXPECT_EQ(ran, Strings{});
  press(actions::Select);
  EXPECT_EQ(ran, Strings{"run"});

  receive({{"t", "error"}, {"code", "x"}});  // the answer: nothing more is owed
  press(actions::Activate);
  EXPECT_EQ(ran, (Strings{"run", "run"}));
}

// Both replies are waiting before the first frame. Each frame speaks one, in order of arrival, so
// the second is still there for the next frame.
TEST_F(OnlineMenuTest, OneReplyAFrame) {
  signIn();
  pushMenu();
  receive({{"t", "password_changed"}, {"token", "t2"}});
  receive({{"t", "ignored"}, {"name", "Bob"}});
  frame();
  EXPECT_EQ(heard(), Strings{phrase("platform.password_changed")});
  frame();
  EXPECT_EQ(heard(), Strings{phrase("platform.player_ignored", {Arg("name", "Bob")})});
}

TEST_F(OnlineMenuTest, EventsAreSpokenOnlyByMenusThatTakeThem) {
  signIn();
  // The event arrives while this menu is on top. It stays silent, yet the event must survive the
  // pop and be spoken by the next menu that accepts events.
  OnlineMenu& quiet = pushMenu(std::make_unique<QuietMenu>(parent, [] { return std::string("Quiet"); }));
  receive({{"t", "joined"}, {"name", "Bob"}});
  frame();
  EXPECT_EQ(heard(), Strings{});
  ctx.pop();
  // The menu is already destroyed here, so the check compares addresses and never reads through
  // the reference.
  EXPECT_NE(top(), &quiet);

  pushMenu();
  frame();
  EXPECT_EQ(heard(), Strings{phrase("platform.casino_joined", {Arg("name", "Bob")})});
}

TEST_F(OnlineMenuTest, CommonAnswers) {
  struct {
    nlohmann::json reply;
    // Empty means the reply is consumed without a word, as for saved_deleted. A ban without days
    // is expected as the permanent phrase with n = 0, while days = 3 selects the counted phrase
    // with n = 3.
    std::string said;
  } const cases[] = {
      {{{"t", "account_error"}, {"code", "wrong_credentials"}}, phrase("platform.account_wrong_password")},
      {{{"t", "unignored"}, {"name", "Bob"}}, phrase("platform.player_unignored", {Arg("name", "Bob")})},
      {{{"t", "reported"}, {"name", "Bob"}}, phrase("platform.player_reported", {Arg("name", "Bob")})},
      {{{"t", "moderated"}, {"name", "Bob"}, {"what", "ban"}},
       phrase("platform.moderated_ban_forever", {Arg("name", "Bob"), Arg("n", 0)})},
      {{{"t", "moderated"}, {"name", "Bob"}, {"what", "ban"}, {"days", 3}},
       phrase("platform.moderated_ban", {Arg("name", "Bob"), Arg("n", 3)})},
      {{{"t", "moderated"}, {"name", "Bob"}, {"what", "mute"}, {"minutes", 10}},
       phrase("platform.moderated_mute", {Arg("name", "Bob"), Arg("n", 10)})},
      {{{"t", "saved_deleted"}}, ""},
  };
  signIn();
  OnlineMenu& menu = pushMenu();
  // One menu serves all cases, so each reply has to be used up by its own frame; a leftover line
  // would show up in the following case. The menu must also remain on top after every answer.
  for (auto const& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    receive(c.reply);
    frame();
    EXPECT_EQ(heard(), c.said.empty() ? Strings{} : Strings{c.said});
    EXPECT_EQ(top(), &menu);
  }
}

// Two menus are open when the sign-out arrives, yet the stack ends at two screens: both are
// replaced by a single account menu whose parent is the original one.
TEST_F(OnlineMenuTest, SigningOutPutsTheAccountMenuOverTheParent) {
  for (char const* kind : {"logged_out", "account_deleted"}) {
    SCOPED_TRACE(kind);
    signIn();
    pushMenu();
    pushMenu();
    receive({{"t", kind}});
    frame();
    ASSERT_EQ(ctx.screens.size(), 2u);
    EXPECT_EQ(ctx.screens[0].get(), parent);
    EXPECT_EQ(dynamic_cast<OnlineMenu*>(top())->parent, parent);
    Strings const said = heard();
    ASSERT_FALSE(said.empty());
    // The message kind doubles as the phrase key, so "logged_out" is announced with
    // platform.logged_out before the account menu's title.
    EXPECT_EQ(said[0], phrase(std::string("platform.") + kind));
    EXPECT_EQ(said[1], phrase("platform.account_menu"));
    // Takes the account menu off again so the second kind starts from the bare parent; signIn() at
    // the top of the loop then restores the session the first round ended.
    ctx.popTo(parent);
    frame();
  }
}

TEST_F(OnlineMenuTest, AParentGoneFromTheStackTakesOnlyTheMenuOff) {
  signIn();
  pushMenu();
  // A null parent can't be found on the stack, so there is no screen to unwind to. On the loss
  // just this menu goes: three screens become two.
  OnlineMenu& orphan = pushMenu(std::make_unique<OnlineMenu>(nullptr, [] { return std::string("Orphan"); }));
  client.end(net::Status::Lost, "test");
  frame();
  EXPECT_NE(top(), &orphan);
  EXPECT_EQ(ctx.screens.size(), 2u);

  // At the bottom of the stack, nothing goes: the stack never empties.
  ctx.screens.clear();
  // The connection is still lost, so this menu has reason to leave, but it is the only screen.
  // Clearing the stack also destroyed the fixture's parent, which must not be used past this
  // point.
  ctx.push(std::make_unique<OnlineMenu>(nullptr, [] { return std::string("Alone"); }));
  frame();
  EXPECT_EQ(ctx.screens.size(), 1u);
}

TEST_F(OnlineMenuTest, FormsSubmitOnlyWhileTheMenuLives) {
  signIn();
  OnlineMenu& menu = pushMenu();
  Strings submitted;
  // Reads the first field's value, so submitted shows both whether the callback ran and what text
  // it was given.
  auto submit = [&](Context&, std::vector<FormField> const& f) { submitted.push_back(f.at(0).value); };
  menu.ask(ctx, "Title", {formField(lang, "platform.field_name", FormField::Text, "start")}, submit);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].title, "Title");
  EXPECT_EQ(forms[0].fields[0].value, "start");
  answerForm(true, {"typed"});
  EXPECT_EQ(submitted, Strings{"typed"});

  // A cancel stops speech and says the current line again, unless the
  // host shows the menu's lines itself: its list reads the row once more.
  menu.ask(ctx, "Title", {formField(lang, "platform.field_name", FormField::Text)}, submit);
  // Speech in progress lets the cancel show its effect: afterwards "run", the current line, is all
  // that is heard.
  ctx.topVoice().say("talking");
  answerForm(false);
  EXPECT_EQ(heard(), Strings{"run"});
  ctx.nativeMenus = true;
  menu.ask(ctx, "Title", {formField(lang, "platform.field_name", FormField::Text)}, submit);
  ctx.topVoice().say("talking");
  answerForm(false);
  EXPECT_EQ(heard(), Strings{});
  ctx.nativeMenus = false;
  EXPECT_EQ(submitted, Strings{"typed"});

  // Answered after the menu went: dropped.
  menu.ask(ctx, "Title", {formField(lang, "platform.field_name", FormField::Text)}, submit);
  // The form outlives the menu that asked for it. Its late answer must not reach the callback, so
  // submitted keeps its single entry.
  ctx.pop();
  frame();
  answerForm(true, {"late"});
  EXPECT_EQ(submitted, Strings{"typed"});

  // A host without forms.
  ctx.showForm = nullptr;
  OnlineMenu& again = pushMenu();
  again.ask(ctx, "Title", {}, submit);
  EXPECT_EQ(heard(), Strings{phrase("platform.online_unavailable")});
}

// The question is spoken first, then No as the current line, so Back or an unthinking Activate
// does not confirm. Up moves to Yes. Afterwards the stack holds the parent and the menu, with the
// dialog gone.
TEST_F(OnlineMenuTest, AConfirmationOpensOnNoAndRunsYesAfterItIsGone) {
  signIn();
  pushMenu();
  Strings seen;
  auto yes = [&](Context& c) { seen.push_back(c.screens.back().get() == parent ? "parent on top" : "menu on top"); };
  ctx.push(makeOnlineConfirm(ctx, parent, "Sure?", yes));
  EXPECT_EQ(heard(), (Strings{"Sure?", phrase("platform.no")}));
  EXPECT_TRUE(isDialogMenu(top()));
  press(actions::Back);
  EXPECT_EQ(seen, Strings{});

  ctx.push(makeOnlineConfirm(ctx, parent, "Sure?", yes));
  press(actions::Up);
  press(actions::Activate);
  EXPECT_EQ(seen, Strings{"menu on top"});
  EXPECT_EQ(ctx.screens.size(), 2u);
}

TEST_F(OnlineMenuTest, AConfirmationWhoseConnectionDropsNeverRunsYes) {
  signIn();
  pushMenu();
  bool ran = false;
  ctx.push(makeOnlineConfirm(ctx, parent, "Sure?", [&](Context&) { ran = true; }));
  // Moves to Yes before the loss, so the later Activate would run the callback if the dialog were
  // still there.
  press(actions::Up);
  client.end(net::Status::Lost, "test");
  frame();
  EXPECT_EQ(top(), parent);
  press(actions::Activate);  // reaches the parent, not the dialog
  EXPECT_FALSE(ran);
}

// The table message arrives with two menus open over the lobby. Both must close, leaving the lobby
// findable with its original parent.
TEST_F(OnlineMenuTest, ATableConfirmedElsewhereGoesBackToTheLobby) {
  signIn();
  ctx.push(makeCasinoMenu(ctx, parent, {}));
  Screen* lobby = top();
  pushMenu();
  pushMenu();
  receive({{"t", "table"}, {"id", 4}, {"game", "poker"}, {"host", "Ann"}, {"players", {"Ann"}}});
  frame();
  FoundLobby const found = topCasinoMenu(ctx);
  EXPECT_EQ(found.menu, lobby);
  EXPECT_EQ(found.parent, parent);
  // The lobby is on top again, or the table's menu over it.
  EXPECT_TRUE(top() == lobby || ctx.screens[ctx.screens.size() - 2].get() == lobby);
}

}  // namespace
}  // namespace orv::test
