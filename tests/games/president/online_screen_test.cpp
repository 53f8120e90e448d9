// The online President screen over the lobby's table menu: it starts the
// table, speaks the casino news and the server's error replies meanwhile,
// offers the pause menu, and goes when the game is over, when the player
// has left the table or when the connection is gone.

#include <gmock/gmock.h>

#include "api/orv.h"
#include "frame/display.h"
#include "frame/online_table.h"
#include "frame/menu_screen.h"
#include "games/online_table_screen.h"
#include "games/president/online.h"
#include "online_fixture.h"

namespace orv::president::test {
namespace {

using nlohmann::json;
using Lines = std::vector<std::string>;
using ::testing::ElementsAre;

// The fixed words let a test tell a line of casino news from what the table says: an event from Cy
// is expected as "news from Cy".
void sayNews(Context& ctx, net::CasinoEvent const& e) { ctx.topVoice().say("news from " + e.who); }
// The prefix depends on signedIn, so a test expecting "error chat_too_fast" also checks that the
// screen passed true; with false the line would begin "offline error".
std::string errorWords(Context&, net::Reply const& r, bool signedIn) {
  return std::string(signedIn ? "error " : "offline error ") + r.code;
}

// The name is captured by value because the title function is kept by the menu and called after
// this function has returned.
std::unique_ptr<MenuScreen> menu(std::string name) {
  return std::make_unique<MenuScreen>([name] { return name; }, std::vector<MenuItem>{{[] { return "line"; }, {}}}, 0);
}

// A table screen whose game says goodbye before the player leaves.
class PolitePresident final : public OnlineTableScreen {
 public:
  explicit PolitePresident(Screen* parent) : OnlineTableScreen(parent, "president", true) {}
  IGame& table() override { return game; }
  // The leave request is inside `then`, which is queued on the voice behind the goodbye instead of
  // being run here. That is why nothing has been sent right after the leave line is chosen.
  bool farewell(Context& ctx, std::function<void(Context&)> then) override {
    voice(ctx).say("goodbye");
    pendingLeave.queue(ctx, voice(ctx), std::move(then));
    return true;
  }
  PresidentTable game{true};
};

// Builds a stack of three screens: lobby, tableMenu and the game on top. The game's parent is the
// lobby although tableMenu lies directly beneath it, so a test can tell the two ways out apart: a
// finished or left table uncovers tableMenu, a lost connection goes back to lobby.
class OnlineScreen : public OnlineTest {
 protected:
  OnlineScreen() {
    // The speakers are set through a free function without a context, so they would outlast this
    // fixture; the destructor puts back an empty set.
    useLobbySpeakers({sayNews, errorWords});
    ctx.push(menu("casino"));
    lobby = ctx.screens.back().get();
    ctx.push(menu("table"));
    tableMenu = ctx.screens.back().get();
    // The table menu pushes the game with its own parent.
    ctx.push(makePresidentOnline(ctx, lobby));
    screen = ctx.screens.back().get();
    // Opening lines are spoken and thrown away here, so that a test's first spoken() holds only
    // what the test itself caused.
    drain();
    spoken();
  }
  ~OnlineScreen() override { useLobbySpeakers({}); }

  void tick(double dt = 0.01) {
    ctx.update(dt);
    drain();
  }
  void press(Action action, bool down = true, bool repeat = false) { ctx.input(Input{action, down, repeat}); }
  Screen* top() const { return ctx.screens.empty() ? nullptr : ctx.screens.back().get(); }
  Lines menuLines() {
    Display d;
    top()->display(ctx, d);
    return d.lines;
  }
  // Seated at seat 0 with the turn announced.
  void myTurn() {
    // Two ticks are needed: the lines that greet the first view have to be spoken before the table
    // announces the turn, which it does only when speech is idle.
    view(openingStack(), 0);
    tick();
    tick();
    spoken();
  }
  std::string turnLine() {
    // The expected group, two sevens, is what the table offers from openingStack() when the player
    // may open.
    PresidentTable t(true);
    return phrase("president.your_turn_open", {Arg("group", t.groupText(ctx, 7, 2))});
  }

  Screen* lobby = nullptr;
  Screen* tableMenu = nullptr;
  Screen* screen = nullptr;
};

TEST_F(OnlineScreen, AnErrorReplyIsSpokenAndTheTurnIsOfferedAgain) {
  myTurn();
  struct {
    char const* code;
    std::string text;
  } const cases[] = {
      {"not_your_turn", phrase("president.not_your_turn")},  // the game has words of its own for it
      {"chat_too_fast", "error chat_too_fast"},              // the lobby's words
  };
  // The turn is set up once, before the loop. Each error reply makes the table offer the turn
  // again, which leaves it ready for the next case.
  for (auto const& c : cases) {
    SCOPED_TRACE(c.code);
    press(ORV_ACTION_PRESIDENT_LAY);
    ASSERT_EQ(sent().size(), 1u);
    receive({{"t", "ignored"}, {"name", "Cy"}});  // a reply of another kind is not spoken
    receive({{"t", "account_error"}, {"code", c.code}});
    tick();
    tick();
    EXPECT_THAT(spoken(), ElementsAre(c.text, turnLine()));
  }
}

// The spelling "aNN" gets the item without administrator rights, so the host's name is matched
// without regard to case.
TEST_F(OnlineScreen, ThePauseItemIsOfferedToTheHostAndToAdministratorsOnly) {
  struct {
    char const* host;
    bool admin;
    bool offered;
  } const cases[] = {{"Bo", false, false}, {"aNN", false, true}, {"Bo", true, true}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.host);
    client.table.host = c.host;
    client.admin = c.admin;
    press(ORV_ACTION_BACK);
    Lines const items = menuLines();
    // Resume comes first and leave last whatever the player's rights; the pause item goes between
    // them, so leave is at index 1 or 2.
    ASSERT_EQ(items.size(), c.offered ? 3u : 2u);
    EXPECT_EQ(items.front(), phrase("platform.resume"));
    EXPECT_EQ(items.back(), phrase("platform.table_leave"));
    if (c.offered) {
      EXPECT_EQ(items[1], phrase("president.pause_table"));
      ctx.screens.back()->choose(ctx, 1);
      EXPECT_THAT(sent(), ElementsAre(json({{"t", "president_pause"}})));
    } else {
      // Resuming closes the menu as the pause item does, so both branches end with the game on top
      // for the next case.
      ctx.screens.back()->choose(ctx, 0);
    }
    EXPECT_EQ(top(), screen);
  }
}

TEST_F(OnlineScreen, LeavingSendsTheRequestAtOnceAndTheTableTakesNoMoreKeys) {
  myTurn();
  auto const leavingShown = [&] {
    Display d;
    top()->display(ctx, d);
    return d.leaving;
  };
  EXPECT_FALSE(leavingShown()) << "a table played at";
  press(ORV_ACTION_BACK);
  // Without the pause item, index 1 is the leave line.
  ctx.screens.back()->choose(ctx, 1);
  EXPECT_THAT(sent(), ElementsAre(json({{"t", "leave_table"}}))) << "no goodbye to wait for";
  EXPECT_TRUE(leavingShown()) << "the table's page, left, waits for the server on its way out";
  drain();
  spoken();
  // Once the request is out, a key must neither send a move nor read the hand, though the screen
  // is still there.
  press(ORV_ACTION_PRESIDENT_LAY);
  press(ORV_ACTION_PRESIDENT_HAND);
  EXPECT_THAT(sent(), ElementsAre());
  drain();
  EXPECT_THAT(spoken(), ElementsAre());

  // Two ticks were enough for the announcement in myTurn(), so silence after two more shows that
  // the turn is held back.
  tick();
  tick();
  EXPECT_THAT(spoken(), ElementsAre()) << "the turn is not announced again on the way out";
  EXPECT_EQ(top(), screen) << "until the server confirms";
  receive({{"t", "table_left"}});
  tick();
  EXPECT_EQ(top(), tableMenu);
}

TEST_F(OnlineScreen, AGoodbyeGoesBeforeTheLeaveRequestWhichIsSentEvenWhenTheGoodbyeIsCut) {
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut" : "spoken");
    // In the place of the table: a table beneath would keep its voice.
    ctx.replace(std::make_unique<PolitePresident>(lobby));
    Screen* const polite = top();
    press(ORV_ACTION_BACK);
    ctx.screens.back()->choose(ctx, 1);
    EXPECT_THAT(sent(), ElementsAre());
    // Stopping all speech throws the goodbye away before it is heard. The queued request must
    // survive that, or the player would stay at the table.
    if (cut) ctx.speech->stopAll();
    tick();
    EXPECT_THAT(sent(), ElementsAre(json({{"t", "leave_table"}})));
    tick();
    EXPECT_THAT(sent(), ElementsAre()) << "once";
    // popTo takes off what still lies above the polite table, so that the pop removes the table
    // itself and the next pass starts with neither.
    ctx.popTo(polite);
    ctx.pop();
  }
}

TEST_F(OnlineScreen, TheBackKeyOpensThePauseMenuOnlyWhenFreshlyPressed) {
  // A repeat from a held key and a release both carry the same action; if either opened the menu,
  // one long press could open it again after it was closed.
  press(ORV_ACTION_BACK, true, true);
  press(ORV_ACTION_BACK, false);
  EXPECT_EQ(top(), screen);
  press(ORV_ACTION_BACK);
  EXPECT_NE(top(), screen);
}

TEST_F(OnlineScreen, WhatArrivesUnderThePauseMenuWaitsAndComesInOrder) {
  // The player sits at seat 1, where the opening turn is not theirs, so no announcement of their
  // own turn mixes with the expected lines.
  view(openingStack(), 1);
  tick();
  spoken();
  press(ORV_ACTION_BACK);
  drain();
  spoken();
  receive({{"t", "president_event"}, {"e", {{"t", "pass"}, {"player", "C"}}}});
  receive({{"t", "said"}, {"from", "Cy"}, {"text", "hi"}});
  tick();
  tick();
  EXPECT_THAT(spoken(), ElementsAre()) << "nothing while the menu is up";
  ctx.screens.back()->choose(ctx, 0);  // resume
  drain();
  // The news is said ahead of the pass, although the pass arrived first.
  EXPECT_THAT(spoken(), ElementsAre("news from Cy", phrase("president.passes", {Arg("name", "C")})));
}

TEST_F(OnlineScreen, ALostConnectionLeadsBackToTheParentBeforeAnythingIsRead) {
  myTurn();
  // Started by hand to see that going back also stops a countdown that is running.
  ctx.deadline.start(20, {});
  // This event is still waiting when the connection closes; the screen must go without working
  // through it.
  receive({{"t", "president_event"}, {"e", {{"t", "pass"}, {"player", "C"}}}});
  transport.closed("gone");
  tick();
  EXPECT_EQ(top(), lobby);
  EXPECT_FALSE(ctx.deadline.running);
}

TEST_F(OnlineScreen, TheScreenGoesWhenTheGameIsOver) {
  myTurn();
  ctx.deadline.start(20, {});
  // The tick after this one says who stopped the table, and the next finds speech idle and takes
  // the screen away. It goes one screen down to tableMenu, not to the parent.
  receive({{"t", "president_end"}, {"stopped", true}, {"by", "Bo"}});
  tick();
  EXPECT_EQ(top(), screen) << "the last words first";
  tick();
  EXPECT_EQ(top(), tableMenu);
  EXPECT_FALSE(ctx.deadline.running);
}

}  // namespace
}  // namespace orv::president::test
