// The online blackjack table's frame and its ways out: lost connection, the
// end of the table, refusals of the server, the hurry, leaving after the
// dealer's goodbye, and questions that go with the table by identity.

#include <gmock/gmock.h>

#include <algorithm>

#include "api/orv.h"
#include "frame/menu_screen.h"
#include "online_fixture.h"

namespace orv::test {
namespace {

using nlohmann::json;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class OnlineFrame : public BlackjackOnlineTest {
 protected:
  OnlineFrame() { open(); }

  void myTurn() {
    feed({{"t", "bj_round"}, {"hand", 2}, {"players", {"Ann", "Bob"}}});
    feed({{"t", "bj_deal"},
          {"players", {{{"player", "Ann"}, {"cards", {{8, 0}, {3, 1}}}, {"bet", 20}}}},
          {"dealer", {9, 2}}});
    feed({{"t", "bj_turn"}, {"player", "Ann"}, {"cards", {{8, 0}, {3, 1}}}, {"seconds", 30}});
    clearSpoken();
  }
  std::vector<std::string> sentTypes() {
    std::vector<std::string> out;
    for (auto const& m : sent()) out.push_back(m.value("t", ""));
    return out;
  }
  // The leave item of a fresh pause menu.
  void leaveByPause() {
    press(actions::Back);
    press(actions::Down);
    ctx.input(Input{actions::Activate, true, false});
  }
};

TEST_F(OnlineFrame, ALostConnectionReturnsToTheParentAtOnce) {
  ctx.screens.insert(ctx.screens.end() - 1, std::make_unique<MenuScreen>([] { return std::string("table menu"); },
                                                                         std::vector<MenuItem>{}, 0));
  receive({{"t", "bj_gift"}, {"n", 5}});
  transport.closed("gone");
  ctx.deadline.start(20, {});
  frame();
  ASSERT_EQ(ctx.screens.size(), 1u);
  EXPECT_EQ(ctx.screens.back().get(), lobby);
  EXPECT_FALSE(ctx.deadline.running);
}

TEST_F(OnlineFrame, LeavingTheTableAnyWayPopsTheTableAndItsQuestion) {
  myTurn();
  press(ORV_ACTION_BLACKJACK_SURRENDER);
  ASSERT_TRUE(table->asking);
  client.receive(R"({"t":"table_left"})");
  frame();
  EXPECT_EQ(ctx.screens.back().get(), lobby);
}

TEST_F(OnlineFrame, RefusalsAreSaidAndARefusedDoubleDrawsTheDealersRemark) {
  myTurn();
  client.receive(R"({"t":"account_error","code":"double_no_chips"})");
  frame();
  auto const takes = queuedTakes();
  EXPECT_THAT(takes, Contains("cannot_double"));
  drain();
  EXPECT_THAT(spoken(), Contains(phrase("blackjack.double_no_chips")));
  clearSpoken();
  client.receive(R"({"t":"account_error","code":"zzz_unknown"})");
  client.receive(R"({"t":"table_left_not"})");
  frame();
  drain();
  EXPECT_THAT(spoken(), ElementsAre(phrase("platform.account_busy")));
}

// The bets' countdown and a turn's clock start once the lines that open them
// have been said, with what is left of the server's time: a long greeting
// eats into the time, but the warning never cuts those lines.
TEST_F(OnlineFrame, TheTimersWarningWaitsForTheLineThatOpensTheBetsOrTheTurn) {
  struct Case {
    char const* what;
    std::vector<json> messages;
    std::string opening;  // the line the warning must not cut
  };
  for (Case const& c : std::vector<Case>{
           {"bets",
            {{{"t", "bj_round"}, {"hand", 1}, {"players", {"Ann", "Bob"}}}, {{"t", "bj_countdown"}, {"seconds", 12}}},
            phrase("blackjack.online_countdown", {Arg("n", 12)})},
           {"turn",
            {{{"t", "bj_turn"}, {"player", "Ann"}, {"cards", {{8, 0}, {3, 1}}}, {"seconds", 12}}},
            ""}}) {
    SCOPED_TRACE(c.what);
    output.calls.clear();
    output.completions.clear();
    output.reports = true;  // a line lasts until the test ends it
    for (auto const& m : c.messages) receive(m);
    frame();
    // Every line ends at once but the opening one, which lasts 5 seconds:
    // past the server's 10-second point, within what the speech queue
    // waits for a line.
    auto const opening = [&](std::string const& text) {
      return c.opening.empty() ? text.ends_with(phrase("blackjack.your_turn")) : text == c.opening;
    };
    std::size_t ended = 0;
    double heldFor = 0;
    for (int i = 0; i < 400 && heldFor < 5; ++i) {
      auto const texts = output.spoken();
      while (ended < output.completions.size() && ended < texts.size() && !opening(texts[ended]))
        output.completions[ended++]();
      if (ended < texts.size() && opening(texts[ended])) heldFor += 0.1;
      frame(0.1);
    }
    ASSERT_GE(heldFor, 5) << "the opening line was said";
    EXPECT_FALSE(said(phrase("platform.time_left_10")));
    EXPECT_EQ(std::count(output.calls.begin(), output.calls.end(), "stop"), 0) << "nothing cut it";
    output.completions[ended++]();  // the opening line ends
    frame(0.1);
    ASSERT_TRUE(ctx.deadline.running);
    EXPECT_LT(ctx.deadline.remaining, 7.5) << "the server's time went on meanwhile";
    EXPECT_TRUE(said(phrase("platform.time_left_10"))) << "said once the line is over";
    output.reports = false;
    ctx.deadline.stop();
    drain();
  }
}

TEST_F(OnlineFrame, TheDealerHurriesOncePerTurn) {
  myTurn();
  frame(14.0);
  EXPECT_FALSE(table->slowWarned);
  frame(1.5);
  EXPECT_TRUE(table->slowWarned);
  feed({{"t", "bj_turn"}, {"player", "Ann"}, {"hand", 0}, {"again", true}});
  EXPECT_FALSE(table->slowWarned);
}

TEST_F(OnlineFrame, LeavingSendsTheRequestAfterTheGoodbyeAndClosesTheKeys) {
  myTurn();
  leaveByPause();
  EXPECT_EQ(ctx.screens.back().get(), screen);
  EXPECT_THAT(sentTypes(), IsEmpty());
  press(actions::Select);  // a hit while leaving goes nowhere
  EXPECT_THAT(sentTypes(), ElementsAre("leave_table"));
}

TEST_F(OnlineFrame, OnTheWayOutBackOpensNoPauseMenuOverTheGoodbye) {
  myTurn();
  leaveByPause();
  press(actions::Back);  // the goodbye runs to its end meanwhile
  EXPECT_EQ(ctx.screens.back().get(), screen);
  EXPECT_THAT(sentTypes(), ElementsAre("leave_table"));
}

TEST_F(OnlineFrame, OnTheWayOutTheTableIsNeitherTimedNorNarrated) {
  myTurn();
  ASSERT_TRUE(ctx.deadline.running);
  leaveByPause();
  EXPECT_FALSE(ctx.deadline.running);
  drain();
  clearSpoken();
  feed({{"t", "bj_round"}, {"hand", 3}, {"players", {"Ann", "Bob"}}});
  EXPECT_THAT(spoken(), IsEmpty());
  EXPECT_EQ(table->handNumber, 2);
}

TEST_F(OnlineFrame, TheLeaveRequestSurvivesAStopOfTheSpeech) {
  myTurn();
  leaveByPause();
  ctx.speech->stopAll();
  frame();
  EXPECT_THAT(sentTypes(), ElementsAre("leave_table"));
  frame();
  drain();
  frame();
  EXPECT_THAT(sentTypes(), IsEmpty());
}

TEST_F(OnlineFrame, TheInsuranceQuestionIsTakenOutFromUnderAnotherDialog) {
  feed({{"t", "bj_round"}, {"hand", 2}, {"players", {"Ann"}}});
  feed({{"t", "bj_balance"}, {"balance", 100}});
  feed({{"t", "bj_deal"},
        {"players", {{{"player", "Ann"}, {"cards", {{8, 0}, {3, 1}}}, {"bet", 20}}}},
        {"dealer", {1, 2}}});
  feed({{"t", "bj_insurance"}});
  ASSERT_TRUE(table->insuranceAsking);
  Screen* question = ctx.screens.back().get();
  auto other = std::make_unique<MenuScreen>([] { return std::string("other"); }, std::vector<MenuItem>{}, 0);
  other->dialog = true;
  Screen* otherDialog = other.get();
  ctx.push(std::move(other));
  // The frame runs the table only under its own question; the handler
  // itself must still take out its own question and nothing else.
  table->handle(ctx, net::GameEvent{.type = "bj_peek", .message = nlohmann::json::parse(R"({"t":"bj_peek","blackjack":false})")});
  EXPECT_EQ(ctx.screens.back().get(), otherDialog);
  for (auto const& s : ctx.screens) EXPECT_NE(s.get(), question);
  EXPECT_FALSE(table->asking);
}

TEST_F(OnlineFrame, NothingQueuedTouchesATableThatIsGone) {
  feed({{"t", "bj_round"}, {"hand", 2}, {"players", {"Ann"}}});
  feed({{"t", "bj_balance"}, {"balance", 100}});
  feed({{"t", "bj_deal"},
        {"players", {{{"player", "Ann"}, {"cards", {{8, 0}, {3, 1}}}, {"bet", 20}}}},
        {"dealer", {1, 2}}});
  receive({{"t", "bj_insurance"}});
  receive({{"t", "bj_bet"}, {"player", "Ann"}, {"amount", 10}});
  frame();
  ctx.popTo(lobby);
  ctx.retired.clear();
  table = nullptr;
  drain();
  EXPECT_EQ(ctx.screens.size(), 1u);
}

TEST_F(OnlineFrame, TheCountdownFactoryHoldsNothingOfTheTable) {
  auto const count = BlackjackOnline::count();
  ctx.screens.resize(1);
  for (int n = 5; n >= 1; --n) count(ctx, n);  // no table behind it, no crash
  SUCCEED();
}

}  // namespace
}  // namespace orv::test
