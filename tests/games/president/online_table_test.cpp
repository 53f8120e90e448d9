// An online President table: the server's views and events in, narration
// and the player's moves out, and messages the table cannot use logged and
// dropped one by one.

#include <gmock/gmock.h>

#include "api/orv.h"
#include "frame/input.h"
#include "online_fixture.h"

namespace orv::president::test {
namespace {

using nlohmann::json;
using Lines = std::vector<std::string>;
using ::testing::ElementsAre;

// Drives the table object directly, without a screen. Server messages go in through view, event
// and receive, and are read when the table is updated; what comes out is checked as spoken lines,
// as requests sent, and as log lines.
class OnlineTable : public OnlineTest {
 protected:
  OnlineTable() {
    // The lines of the start are dropped, so that the first view is the first thing a test hears
    // about.
    online.start(ctx, IGame::Mode::New);
    drain();
    spoken();
  }
  std::string hand() { return phrase("president.your_hand", {Arg("cards", online.handText(ctx))}); }
};

TEST_F(OnlineTable, TheFirstViewTellsWhereTheTableStandsAndLaterViewsAreSilent) {
  struct Case {
    char const* what;
    int round;
    json you;  // null: absent
    bool going;
    // The rows give the lines expected of a first view. A round that has begun, going or not,
    // gives the joining line; the hand needs a seat as well as a round that is going; at round 0
    // nothing is said.
    bool joined, watching, hand;
  } const cases[] = {
      {"seated in round 3", 3, 0, true, true, false, true},
      {"before the first deal", 0, 0, false, false, false, false},
      {"between rounds", 2, 0, false, true, false, false},
      {"watching", 2, -1, true, true, true, false},
      {"no seat named", 2, nullptr, true, true, true, false},
      {"a seat the table lacks", 2, 9, true, true, true, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    PresidentTable fresh(true);
    Stack s = openingStack();
    s.round = c.round;
    s.going = c.going;
    json v = stackedState(s);
    // A null in the row leaves the key out of the view altogether, which is a different message
    // from one that carries null.
    if (!c.you.is_null()) v["you"] = c.you;
    json const m = {{"t", "president_view"}, {"view", v}};
    fresh.receive(ctx, m);
    drain();
    Lines expected;
    // The lines are added in the order they must be spoken: joining, watching, hand.
    if (c.joined) expected.push_back(phrase("president.joined", {Arg("n", c.round)}));
    if (c.watching) expected.push_back(phrase("president.watching"));
    if (c.hand) expected.push_back(phrase("president.your_hand", {Arg("cards", fresh.handText(ctx))}));
    EXPECT_EQ(spoken(), expected);
    // Absent, negative and too large seats all become -1. Seat 9 of a table of four must not be
    // kept, since it would index past the seats.
    EXPECT_EQ(fresh.you, c.watching ? -1 : 0);
    // The very same message again must be silent; views keep coming during play and would
    // otherwise repeat the greeting.
    fresh.receive(ctx, m);
    drain();
    EXPECT_THAT(spoken(), ElementsAre());
  }
}

TEST_F(OnlineTable, TheTurnIsAnnouncedOnceSpeechIsIdleAndTheMovesGoToTheServer) {
  view(openingStack(), 0);
  // A plain update without draining the speech leaves the joining lines queued, which is the state
  // in which the turn must not be announced.
  online.update(ctx, 0.01);
  EXPECT_FALSE(online.prompted) << "the joining lines are still queued";
  frame();
  frame();
  ASSERT_TRUE(online.prompted);
  Lines const lines = spoken();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), phrase("president.your_turn_open", {Arg("group", online.groupText(ctx, 7, 2))}));

  key(ORV_ACTION_PRESIDENT_LAY);
  key(ORV_ACTION_PRESIDENT_LAY);  // before the server's answer: sent again
  // A move names the exact cards, here the two sevens that were announced, and both presses give
  // the same message: the table does not block a second press while it waits.
  EXPECT_THAT(sent(), ElementsAre(json({{"t", "president_act"}, {"move", "play"}, {"cards", {{7, 0}, {7, 2}}}}),
                                  json({{"t", "president_act"}, {"move", "play"}, {"cards", {{7, 0}, {7, 2}}}})));
  EXPECT_TRUE(online.sent);
  // The three cards stay in hand after the move is sent, since only the server's next view or
  // event changes the game.
  EXPECT_TRUE(online.game.seats[0].hand.size() == 3) << "the table changes nothing itself";

  // Without an answer the turn is offered again after five seconds.
  online.prompted = false;
  frame(4.0);
  EXPECT_FALSE(online.prompted);
  frame(1.5);
  EXPECT_TRUE(online.prompted);

  // A view answers the move; over a table to beat, the pass goes out.
  Stack beat = openingStack();
  // With a card of seat 3 on the table, the player has something to pass on; on an empty table
  // they would be opening.
  beat.top = {{5, 1}};
  beat.top_seat = 3;
  view(beat, 0);
  frame();
  // The new view counts as the answer, so the wait for the server is over without the five seconds
  // running out.
  EXPECT_FALSE(online.sent);
  key(ORV_ACTION_PRESIDENT_PASS);
  EXPECT_THAT(sent(), ElementsAre(json({{"t", "president_act"}, {"move", "pass"}})));
}

TEST_F(OnlineTable, NoTurnIsAnnouncedThatThePlayerCannotTakeOrWhileTheTableIsPaused) {
  Stack strong = openingStack();
  strong.top = {{0, 0}};  // a joker beats everything
  strong.top_seat = 2;
  view(strong, 0);
  // Five frames are more than the two that were enough for an announcement elsewhere, so the flag
  // is not false merely because it is early.
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_FALSE(online.prompted) << "the server passes for the player";

  // The same stack leads to an announcement when it is not paused, so the pause alone explains the
  // silence here.
  view(openingStack(), 0, true);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_FALSE(online.prompted) << "paused in the view";
  spoken();

  // Started by hand, so that the pause message has a running countdown to stop.
  ctx.deadline.start(20, {});
  receive({{"t", "president_paused"}, {"paused", true}, {"by", "Bo"}});
  frame();
  EXPECT_FALSE(ctx.deadline.running);
  EXPECT_THAT(spoken(), ElementsAre(phrase("president.paused_by", {Arg("name", "Bo")})));
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_FALSE(online.prompted);

  // Lifting the pause must offer the turn without a new view, and the line naming who resumed
  // comes before it.
  receive({{"t", "president_paused"}, {"paused", false}, {"by", "Bo"}});
  frame();
  frame();
  EXPECT_TRUE(online.prompted);
  EXPECT_EQ(spoken().front(), phrase("president.resumed_by", {Arg("name", "Bo")}));
}

TEST_F(OnlineTable, NamesFromTheServerAreComparedWithoutCase) {
  view(openingStack(), 0);
  frame();
  spoken();
  // The player is seated as "A", and the lower-case "a" must still give the "you play" phrase.
  event({{"t", "play"}, {"player", "a"}, {"cards", {{7, 0}}}});
  event({{"t", "trick_won"}, {"player", "c"}});
  frame();
  // Only the comparison ignores case: the other player's name is spoken as the server wrote it,
  // "c".
  EXPECT_THAT(spoken(), ElementsAre(phrase("president.you_play", {Arg("cards", online.groupText(ctx, 7, 1))}),
                                    phrase("president.wins_trick", {Arg("name", "c")})));
}

TEST_F(OnlineTable, TheEndOfTheGameLetsTheLastWordsBeSpoken) {
  view(openingStack(), 1);
  frame();
  spoken();
  // This play is queued and must not be heard. The end of the game clears what is waiting, so that
  // the player gets the reason at once.
  event({{"t", "play"}, {"player", "C"}, {"cards", {{5, 0}}}});
  receive({{"t", "president_end"}, {"stopped", true}, {"by", "Di"}});
  // This update reads the end message but does not finish the table, because the line about the
  // stop is still queued. The update after the drain finds speech idle and finishes it.
  online.update(ctx, 0.01);
  EXPECT_TRUE(online.stopping);
  EXPECT_FALSE(online.finished()) << "the stop is still to be said";
  drain();
  EXPECT_THAT(spoken(), ElementsAre(phrase("president.stopped_by", {Arg("name", "Di")})))
      << "the play still queued was cut";
  online.update(ctx, 0.01);
  EXPECT_TRUE(online.finished());

  // An end without "stopped" is the normal end of the game: it closes the table too, but there is
  // nobody to name and nothing is said.
  PresidentTable quiet(true);
  quiet.receive(ctx, {{"t", "president_end"}});
  EXPECT_TRUE(quiet.stopping);
  drain();
  EXPECT_THAT(spoken(), ElementsAre());
}

TEST_F(OnlineTable, SavedNamesWhoSavedAndTheKeysAskTheServer) {
  view(openingStack(), 1);
  frame();
  spoken();
  receive({{"t", "president_saved"}, {"by", "Bo"}});
  frame();
  EXPECT_THAT(spoken(), ElementsAre(phrase("president.saved_by", {Arg("name", "Bo")})));

  key(ORV_ACTION_SAVE);
  // This is the yes to the stop question. It becomes a request, and the table goes on until the
  // server's end message arrives.
  online.answer(ctx, true);
  EXPECT_THAT(sent(), ElementsAre(json({{"t", "save_game"}}), json({{"t", "president_stop"}})));
  EXPECT_FALSE(online.stopping) << "the server decides";

  // With no client the same two commands must do nothing, and the next update ends the table.
  ctx.online = nullptr;
  key(ORV_ACTION_SAVE);
  online.answer(ctx, true);
  online.update(ctx, 0.01);
  EXPECT_THAT(sent(), ElementsAre());
  EXPECT_TRUE(online.finished()) << "no client is the end of the table";
}

TEST_F(OnlineTable, ALostConnectionEndsTheTableAtOnce) {
  view(openingStack(), 0);
  frame();
  transport.closed("gone");
  // The client has to take in the close first; the table looks at the client's status in its own
  // update. One update is enough, unlike a game that ends, where last words are waited for.
  client.update(0.01);
  ASSERT_NE(client.status, net::Status::Connected);
  online.update(ctx, 0.01);
  EXPECT_TRUE(online.finished());
}

// Good messages are mixed in among the bad ones, so a table that gave up on the whole batch at the
// first bad message would miss lines expected below.
TEST_F(OnlineTable, MessagesItCannotUseAreLoggedAndDroppedOneByOne) {
  view(openingStack(), 1);
  frame();
  spoken();
  receive({{"t", "president_view"}});
  receive({{"t", "president_view"}, {"view", "all"}});
  receive({{"t", "president_event"}});
  // A good message: its line is the first one expected in the speech.
  event({{"t", "turn"}, {"player", "C"}});
  event({{"t", "play"}, {"player", "C"}});
  event({{"t", "play"}, {"player", "C"}, {"cards", "7s"}});
  event({{"t", "draw"}, {"player", "C"}, {"card", 7}});
  // The results are an object where a list is wanted. A value of the wrong kind is logged in the
  // same words as a missing one.
  event({{"t", "round_end"}, {"round", 2}, {"results", json::object({{"player", "C"}})}});
  event({{"t", "president_start"}, {"players", "A B"}});
  event({{"t", "draw_tie"}});
  // Each of these cards is well formed; it is the number of them that gets the message refused,
  // before anything is said.
  event({{"t", "play"}, {"player", "C"}, {"cards", json(std::vector<json>(1000, {7, 0}))}});
  // Put straight into the client's list, because its message is an array and so has no "t" to be
  // read by.
  client.gameEvents.push_back(net::GameEvent{.type = "president_event", .message = nlohmann::json::array({1, 2})});
  event({{"t", "trick_won"}, {"player", "D"}});
  // A name that is not a string does not make the message useless: it is spoken with an empty name
  // and not logged.
  receive({{"t", "president_saved"}, {"by", 7}});
  frame();
  EXPECT_THAT(spoken(), ElementsAre(phrase("president.t_turn", {Arg("name", "C")}),
                                    phrase("president.wins_trick", {Arg("name", "D")}),
                                    phrase("president.saved_by", {Arg("name", "")})));
  EXPECT_EQ(online.game.seats.size(), 4u) << "the state of the last good view stands";
  EXPECT_THAT(logLines("president: "), ElementsAre("president: \"president_view\" without \"view\" is dropped",
                                                   "president: \"president_view\" without \"view\" is dropped",
                                                   "president: \"president_event\" without \"e\" is dropped",
                                                   "president: \"play\" without \"cards\" is dropped",
                                                   "president: \"play\" without \"cards\" is dropped",
                                                   "president: \"draw\" without \"card\" is dropped",
                                                   "president: \"round_end\" without \"results\" is dropped",
                                                   "president: \"president_start\" without \"players\" is dropped",
                                                   "president: \"draw_tie\" without \"players\" is dropped",
                                                   "president: \"play\" of 1000 cards is dropped",
                                                   "president: a game message that is not an object is dropped"));
}

}  // namespace
}  // namespace orv::president::test
