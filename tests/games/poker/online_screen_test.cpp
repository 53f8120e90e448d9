// The screen that holds the poker table at a server's table: the pause menu,
// the refusals and lobby events it speaks, leaving after the goodbye, and the
// ways it goes.

#include <gmock/gmock.h>

#include "api/orv.h"
#include "frame/menu_screen.h"
#include "frame/online_table.h"
#include "net/records.h"
#include "online_fixture.h"

namespace orv::poker::test {
namespace {

using nlohmann::json;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The lobby's speakers as the tests hear them.
void sayEvent(Context& ctx, net::CasinoEvent const& e) { ctx.topVoice().say("event " + e.who); }
std::string errorText(Context&, net::Reply const& r, bool) { return "error " + r.code; }

class PokerScreen : public PokerOnlineTest {
 protected:
  // The speakers are in place before the screen opens, so no refusal or event can miss them.
  PokerScreen() {
    useLobbySpeakers({&sayEvent, &errorText});
    open();
    frame();
  }
  // The speakers are not part of the fixture's own context, so they are emptied for the tests that
  // follow.
  ~PokerScreen() override { useLobbySpeakers({}); }

  // Leaves the pause menu open; the caller closes it with Back or goes on in it.
  std::vector<std::string> pauseItems() {
    press(actions::Back);
    std::vector<std::string> out;
    if (auto* menu = dynamic_cast<MenuScreen*>(ctx.screens.back().get()))
      for (auto const& item : menu->items) out.push_back(item.label());
    return out;
  }
  std::vector<std::string> sentTypes() {
    std::vector<std::string> out;
    for (auto const& m : sent()) out.push_back(m.value("t", ""));
    return out;
  }
};

TEST_F(PokerScreen, OnlyAPressOfBackOpensThePauseMenu) {
  // The third field marks a key repeat: Back still held down from an earlier screen must not open
  // the menu.
  ctx.input(Input{actions::Back, true, true});
  ctx.input(Input{actions::Back, false, false});
  EXPECT_EQ(ctx.screens.back().get(), screen);
  press(actions::Back);
  EXPECT_EQ(topTitle(), phrase("platform.pause"));
}

TEST_F(PokerScreen, ThePauseItemIsOfferedToTheHostAndToAdministrators) {
  std::string const pause = phrase("poker.pause_table");
  EXPECT_THAT(pauseItems(), ElementsAre(phrase("platform.resume"), phrase("platform.table_leave")));
  press(actions::Back);
  // The host's name differs from the player's only in its case and must still match.
  seatAt("aNN", {"Ann", "Bob"});
  EXPECT_THAT(pauseItems(), Contains(pause));
  // One step down from "resume" is the pause item. Choosing it sends the request and closes the
  // menu.
  press(actions::Down);
  press(actions::Activate);
  EXPECT_THAT(sentTypes(), ElementsAre("poker_pause"));
  EXPECT_EQ(ctx.screens.back().get(), screen);
  // The host is Bob again, so only the administrator's right can bring the item back.
  seatAt("Bob", {"Ann", "Bob"});
  client.admin = true;
  EXPECT_THAT(pauseItems(), Contains(pause));
}

TEST_F(PokerScreen, LeavingWaitsForTheGoodbyeEvenWhenSpeechIsStopped) {
  press(actions::Back);
  press(actions::Down);
  // Sent without `press`, which would run the goodbye to its end; nothing may go to the server
  // while it is still being said.
  ctx.input(Input{actions::Activate, true, false});
  EXPECT_THAT(sentTypes(), IsEmpty());
  // The key itself is ignored, but the drain in `press` lets the goodbye end, so the one message
  // sent is the request to leave.
  press(ORV_ACTION_POKER_CHECK_CALL);  // no more keys while leaving
  EXPECT_THAT(sentTypes(), ElementsAre("leave_table"));

  // A stop of the speech (the server's end, say) does not lose the request.
  seatAt("Bob", {"Ann", "Bob"});
  frame();
  drain();
  // Only the lobby stays on the stack, and a second table screen is opened over it.
  ctx.screens.resize(1);
  open();
  frame();
  press(actions::Back);
  press(actions::Down);
  ctx.input(Input{actions::Activate, true, false});
  speech.stopAll();
  frame();
  EXPECT_THAT(sentTypes(), ElementsAre("leave_table"));
}

TEST_F(PokerScreen, RefusalsUseThePokerPhraseOrTheLobbysTextAndOfferTheTurnAgain) {
  // Ann holds seat 1 and seat 1 is to act, so the view makes it her turn.
  deliver(view(game(3, 1), 1));
  frame();
  drain();
  frame();
  drain();
  auto const announced = [&] {
    auto const all = output.spoken();
    return std::count_if(all.begin(), all.end(), [&](std::string const& t) { return t.starts_with("Your turn."); });
  };
  auto const before = announced();
  ASSERT_GE(before, 1);
  press(ORV_ACTION_POKER_CHECK_CALL);
  EXPECT_THAT(sentTypes(), ElementsAre("poker_act"));
  // The first action is still unanswered, so a second press must send nothing.
  press(ORV_ACTION_POKER_CHECK_CALL);
  EXPECT_THAT(sentTypes(), IsEmpty());
  clearSpoken();
  // Each refusal cuts what was being said, so one a frame.
  client.receive(R"({"t":"account_error","code":"not_your_turn"})");
  frame();
  drain();
  // A code without a poker phrase falls back to the lobby's error text.
  client.receive(R"({"t":"account_error","code":"zzz"})");
  frame();
  drain();
  frame();
  drain();
  EXPECT_TRUE(said(phrase("poker.not_your_turn")));
  EXPECT_TRUE(said("error zzz"));
  // The spoken list was cleared after the first announcement, so this one came from a refusal. The
  // key below then sends an action again.
  EXPECT_GE(announced(), 1);
  press(ORV_ACTION_POKER_CHECK_CALL);
  EXPECT_THAT(sentTypes(), ElementsAre("poker_act"));
}

TEST_F(PokerScreen, ALostConnectionReturnsToTheParentBeforeAnyMessageIsRead) {
  // Both messages are waiting when the connection closes, and neither may be spoken over the
  // lobby.
  deliver({{"t", "poker_saved"}, {"by", "Bob"}});
  client.receive(R"({"t":"said","from":"Zed","text":"hi"})");
  transport.closed("gone");
  frame();
  drain();
  EXPECT_EQ(ctx.screens.back().get(), lobby);
  EXPECT_THAT(output.spoken(), IsEmpty());
}

TEST_F(PokerScreen, TheScreenGoesWhenTheGameIsOverOrThePlayerLeftTheTable) {
  deliver({{"t", "poker_end"}});
  frame();
  drain();
  // The screen goes in the frame after the speech has ended.
  frame();
  EXPECT_EQ(ctx.screens.back().get(), lobby);

  // The first screen is gone, so leaving the table is tried on a new one; here a single frame is
  // enough.
  open();
  frame();
  client.receive(R"({"t":"table_left"})");
  frame();
  EXPECT_EQ(ctx.screens.back().get(), lobby);
}

TEST_F(PokerScreen, WhatWaitedUnderThePauseMenuComesInOrder) {
  press(actions::Back);
  clearSpoken();
  // A lobby event and a table message arrive under the menu. Both are held back without a word and
  // spoken after resuming, in the order they came.
  client.receive(R"({"t":"table_joined","name":"Zed"})");
  deliver({{"t", "poker_saved"}, {"by", "Bob"}});
  frame();
  drain();
  EXPECT_FALSE(said("event Zed"));
  clearSpoken();
  press(actions::Activate);  // resume
  frame();
  drain();
  EXPECT_THAT(output.spoken(), ElementsAre("event Zed", phrase("poker.saved_by", {Arg("name", "Bob")})));
}

}  // namespace
}  // namespace orv::poker::test
