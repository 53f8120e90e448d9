// The poker table at a server's table: snapshots, the server's events and
// notices, the moves it sends, and messages that are malformed.

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>

#include "api/orv.h"
#include "frame/menu_screen.h"
#include "online_fixture.h"

namespace orv::poker::test {
namespace {

using nlohmann::json;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// The empty class gives these tests a suite name of their own while they keep the whole fixture of
// PokerOnlineTest.
class PokerOnline : public PokerOnlineTest {};

// Six seats with one of them out give five players: the greeting counts who is still in, not the
// seats. The second, identical snapshot comes after viewed is set and adds nothing.
TEST_F(PokerOnline, TheFirstViewGreetsAndTellsWhereThePlayerIsALaterOneSaysNothing) {
  auto t = table();
  Game g = game(12, 0);
  g.seats.push_back(g.seats[2]);
  g.seats.push_back(g.seats[2]);
  g.seats[3].name = "Dee";
  g.seats[4].name = "Eve";
  g.seats[4].out = true;
  g.seats.push_back(g.seats[4]);
  g.seats[5].name = "Fay";
  // The copy of Eve's seat brings out = true with it, so Fay has to be put back in; otherwise the
  // greeting would count four.
  g.seats[5].out = false;
  t->receive(ctx, view(g, 1));
  EXPECT_TRUE(t->viewed);
  EXPECT_EQ(t->you, 1);
  // The cards line is built with the table's own cards() from the hole of seat 1, the seat handed
  // to view() as the player's, so the test holds whatever cards game() gives.
  std::vector<std::string> const expected{
      phrase("poker.joined", {Arg("n", 12), Arg("players", 5)}),
      phrase("poker.your_cards", {Arg("cards", t->cards(ctx, g.seats[1].hole))}),
  };
  drain();
  EXPECT_THAT(output.spoken(), ElementsAre(expected[0], expected[1]));
  clearSpoken();
  t->receive(ctx, view(g, 1));
  drain();
  EXPECT_THAT(output.spoken(), IsEmpty());
}

TEST_F(PokerOnline, ASpectatorIsToldSoAndNobodyHearsCardsBetweenHands) {
  auto watcher = table();
  watcher->receive(ctx, view(game(4, 0), -1));
  drain();
  EXPECT_THAT(output.spoken(),
              ElementsAre(phrase("poker.joined", {Arg("n", 4), Arg("players", 3)}), phrase("poker.watching")));
  clearSpoken();
  // Street 5 with nobody to act is the time between hands. A second table is needed because only a
  // table's first view greets, and here the greeting must come without a cards line although seat
  // 1 is the player's.
  Game between = game(4, -1);
  between.street = 5;
  auto seated = table();
  seated->receive(ctx, view(between, 1));
  drain();
  EXPECT_THAT(output.spoken(), ElementsAre(phrase("poker.joined", {Arg("n", 4), Arg("players", 3)})));
}

TEST_F(PokerOnline, TimeUpIsToldToThePlayerOrAboutTheOther) {
  // The player is recognised whatever the letter case, and an act the table does not know is told
  // as a fold.
  struct {
    char const* player;
    char const* act;
    std::string text;
  } const cases[] = {
      {"Ann", "check", phrase("poker.time_up_check")},
      {"aNN", "fold", phrase("poker.time_up_fold")},
      {"Ann", "whatever", phrase("poker.time_up_fold")},
      {"Cleo", "check", phrase("poker.time_up_other", {Arg("name", "Cleo")})},
  };
  auto t = table();
  t->receive(ctx, view(game(), 1));
  for (auto const& c : cases) {
    // On the first pass this removes the greeting of the first view, so that ElementsAre can
    // demand exactly one line per event.
    drain();
    clearSpoken();
    t->receive(ctx, {{"t", "poker_event"}, {"e", {{"t", "time_up"}, {"player", c.player}, {"act", c.act}}}});
    drain();
    EXPECT_THAT(output.spoken(), ElementsAre(c.text)) << c.player << " " << c.act;
  }
}

TEST_F(PokerOnline, PausingStopsTheClockAndResumingAnnouncesTheTurnAgain) {
  auto t = table();
  t->receive(ctx, view(game(3, 1), 1));
  // Both are set by hand to stand for a turn already announced with its clock running, so that the
  // pause and the resume each have something to undo.
  t->prompted = true;
  ctx.deadline.start(20, {});
  t->receive(ctx, {{"t", "poker_paused"}, {"paused", true}, {"by", "Bob"}});
  EXPECT_TRUE(t->serverPaused);
  EXPECT_FALSE(ctx.deadline.running);
  t->receive(ctx, {{"t", "poker_paused"}, {"paused", false}, {"by", "Bob"}});
  // Resuming leaves the clock stopped and clears prompted; a later update() then finds a turn that
  // is still to be announced.
  EXPECT_FALSE(ctx.deadline.running);
  EXPECT_FALSE(t->prompted);
  drain();
  EXPECT_TRUE(said(phrase("poker.paused_by", {Arg("name", "Bob")})));
  EXPECT_TRUE(said(phrase("poker.resumed_by", {Arg("name", "Bob")})));
}

// The player's turn announced while a cover holds the table's lines is not
// said after it once the turn is over, whatever ended it.
TEST_F(PokerOnline, AHeldTurnIsNotSaidOnceTheTurnIsOver) {
  // The first case is the control: with nothing ending the turn the held line must be said, which
  // shows that the silence in the others comes from what ended it. Each case gets a table of its
  // own because ends() changes its state.
  struct {
    char const* what;
    std::function<void(PokerTable&)> ends;
  } const cases[] = {
      {"nothing", [](PokerTable&) {}},
      {"the time ran out",
       [&](PokerTable& t) {
         t.receive(ctx, {{"t", "poker_event"}, {"e", {{"t", "time_up"}, {"player", "Ann"}, {"act", "check"}}}});
         // The snapshot after the timeout passes the turn to seat 2, so the player in seat 1 has
         // nothing left to announce.
         t.receive(ctx, view(game(3, 2), 1));
       }},
      {"the table was paused",
       [&](PokerTable& t) { t.receive(ctx, {{"t", "poker_paused"}, {"paused", true}, {"by", "Bob"}}); }},
      {"the move was sent", [](PokerTable& t) { t.sent = true; }},
  };
  // The first ten characters are enough to know the line by its start, whatever amount to call
  // stands later in it.
  std::string const turn = phrase("poker.your_turn_call", {Arg("n", 0)}).substr(0, 10);
  for (auto const& c : cases) {
    auto t = table();
    t->receive(ctx, view(game(3, 1), 1));
    drain();
    clearSpoken();
    {
      // The cover lasts for this block only: the line is queued and the turn ended while it holds,
      // and leaving the block lifts it before drain() runs.
      Speech::Cover const cover = ctx.speech->cover(t->owner());
      t->sayMyTurn(ctx);
      c.ends(*t);
    }
    drain();
    auto const spoken = output.spoken();
    bool const turnSaid =
        std::any_of(spoken.begin(), spoken.end(), [&](std::string const& s) { return s.starts_with(turn); });
    EXPECT_EQ(turnSaid, std::string(c.what) == "nothing") << c.what << ": " << ::testing::PrintToString(spoken);
  }
}

TEST_F(PokerOnline, AnEndCutsTheSpeechOnlyWhenSomebodyStoppedTheGame) {
  auto t = table();
  t->receive(ctx, view(game(), 1));
  drain();
  clearSpoken();
  ctx.topVoice().say("still queued");
  // An end that nobody asked for marks the table as stopping but leaves the queue alone, so what
  // was waiting is heard out.
  t->receive(ctx, {{"t", "poker_end"}, {"stopped", false}});
  EXPECT_TRUE(t->stopping);
  drain();
  EXPECT_TRUE(said("still queued"));

  // What the table itself still had to say goes; what the host says stays.
  clearSpoken();
  // The two voices part the queue: a stopped end drops what came through the table's voice and
  // keeps what came through the top one. It does so although the first end has already set
  // stopping.
  t->voice(ctx).say("cut off");
  ctx.topVoice().say("the host's");
  t->receive(ctx, {{"t", "poker_end"}, {"stopped", true}, {"by", "Bob"}});
  drain();
  EXPECT_FALSE(said("cut off"));
  EXPECT_TRUE(said("the host's"));
  EXPECT_TRUE(said(phrase("poker.stopped_by", {Arg("name", "Bob")})));
  // Stopping alone is not yet finished: the table is asked only after the speech has drained and
  // one more update has run.
  t->update(ctx, 0.01);
  EXPECT_TRUE(t->finished());
}

TEST_F(PokerOnline, AMoveIsSentOnceAndTheTurnComesBackWhenNoAnswerCame) {
  auto t = table();
  deliver(view(game(3, 1), 1));
  // The first update takes in the delivered view; what it says must be drained before the second
  // update can find the speech idle and announce the turn.
  t->update(ctx, 0.01);
  drain();
  t->update(ctx, 0.01);  // speech idle: the turn is announced
  EXPECT_TRUE(t->prompted);
  drain();
  key(*t, 67);
  // The first press sets sent, and while that is set another press sends nothing, so two presses
  // give one message.
  key(*t, 67);
  EXPECT_THAT(sent(), ElementsAre(json({{"t", "poker_act"}, {"move", "check_call"}, {"to", 0}})));
  EXPECT_TRUE(t->sent);
  // After 4.0 seconds without an answer the move still counts as sent; after 5.5 in all it is
  // given up and the player may move again.
  t->update(ctx, 4.0);
  EXPECT_TRUE(t->sent);
  t->update(ctx, 1.5);
  EXPECT_FALSE(t->sent);
  drain();
  clearSpoken();
  // Giving up has to bring the announcement back as well, and that needs idle speech, hence the
  // drain before this update.
  t->update(ctx, 0.01);
  EXPECT_TRUE(t->prompted);
  // Move kind 2 goes out as a bet with its amount in "to"; kind 0 further down goes out as a fold.
  t->play(ctx, Move{2, 300});
  EXPECT_THAT(sent(), ElementsAre(json({{"t", "poker_act"}, {"move", "bet"}, {"to", 300}})));
  // A new snapshot is the answer.
  deliver(view(game(3, 1), 1));
  // Only a hundredth of a second passes here, so it is the view that ends the wait and not the
  // time.
  t->update(ctx, 0.01);
  EXPECT_FALSE(t->sent);
  drain();
  t->update(ctx, 0.01);
  t->play(ctx, Move{0, 0});
  EXPECT_THAT(sent(), ElementsAre(json({{"t", "poker_act"}, {"move", "fold"}, {"to", 0}})));
}

TEST_F(PokerOnline, TheSaveKeyAndTheStopQuestionAskTheServer) {
  auto t = table();
  // Seat 0 is to act while the player sits in seat 1: saving and stopping do not wait for the
  // player's turn.
  t->receive(ctx, view(game(3, 0), 1));
  key(*t, 22);
  EXPECT_THAT(sent(), ElementsAre(json({{"t", "save_game"}})));
  key(*t, 77);
  ASSERT_FALSE(ctx.screens.empty());
  // The question is a screen of its own above the table; Up reaches the entry that confirms and
  // Activate on it sends the stop.
  ctx.input(Input{actions::Up, true, false});
  ctx.input(Input{actions::Activate, true, false});
  EXPECT_THAT(sent(), ElementsAre(json({{"t", "poker_stop"}})));
  EXPECT_FALSE(t->stopping);  // the server's end will say so
}

TEST_F(PokerOnline, ALostConnectionEndsTheTable) {
  auto t = table();
  // The close travels in two steps: client.update() takes it from the transport, then the table's
  // update notices it. No view has come yet, so a table still waiting for its first one ends too.
  transport.closed("gone");
  client.update(0.01);
  t->update(ctx, 0.01);
  EXPECT_TRUE(t->finished());
}

TEST_F(PokerOnline, MalformedMessagesAreLoggedAndDroppedOneByOne) {
  auto t = table();
  Game eleven = game();
  while (eleven.seats.size() < 11) eleven.seats.push_back(eleven.seats[0]);
  json badYou = view(game(), 1);
  // The seat number as text: it must be refused, not converted.
  badYou["view"]["you"] = "1";
  struct {
    json message;
    char const* line;
  } const cases[] = {
      {{{"t", "poker_view"}}, "poker: poker_view dropped: view is missing"},
      {{{"t", "poker_view"}, {"view", 3}}, "poker: poker_view dropped: view is missing"},
      {badYou, "poker: poker_view dropped: you is of the wrong kind"},
      {view(eleven, 1), "poker: poker_view dropped: the view is no game"},
      {[&] {
         json v = view(game(), 1);
         // Too many cards in a seat or on the board make the whole view unusable, whereas an
         // event's own card list is refused by its count, at more than 5.
         v["view"]["seats"][0]["hole"] = json(std::vector<json>(1000, {2, 1}));
         return v;
       }(),
       "poker: poker_view dropped: the view is no game"},
      {[&] {
         json v = view(game(), 1);
         v["view"]["board"] = json(std::vector<json>(6, {2, 1}));
         return v;
       }(),
       "poker: poker_view dropped: the view is no game"},
      {{{"t", "poker_event"}, {"e", {{"t", "hole"}, {"player", "Ann"}, {"cards", json(std::vector<json>(1000, {2, 1}))}}}},
       "poker: poker_event dropped: cards holds 1000, more than 5"},
      {{{"t", "poker_event"}}, "poker: poker_event dropped: e is missing"},
      {{{"t", "poker_event"}, {"e", {{"t", "turn"}, {"player", 4}}}},
       "poker: poker_event dropped: player is of the wrong kind"},
      {{{"t", "poker_paused"}, {"paused", "yes"}}, "poker: poker_paused dropped: paused is of the wrong kind"},
      {{{"t", "poker_end"}, {"by", 1}}, "poker: poker_end dropped: by is of the wrong kind"},
  };
  for (auto const& c : cases) {
    deliver(c.message);
    // A good notice follows every bad message, and one update handles them all. One saved_by line
    // per case then shows that a dropped message neither stops nor swallows the next.
    deliver({{"t", "poker_saved"}, {"by", "Bob"}});
  }
  t->update(ctx, 0.01);
  drain();
  auto const lines = logged("poker: ");
  for (auto const& c : cases) EXPECT_THAT(lines, Contains(c.line));
  auto const all = output.spoken();
  EXPECT_EQ(std::count(all.begin(), all.end(), phrase("poker.saved_by", {Arg("name", "Bob")})),
            static_cast<long>(std::size(cases)));
  // The dropped messages left no trace: the bad views, pause and end among them did not set the
  // flags their types stand for.
  EXPECT_FALSE(t->viewed);
  EXPECT_FALSE(t->stopping);
  EXPECT_FALSE(t->serverPaused);
}

TEST_F(PokerOnline, CardsFromTheServerOutsideTheDeckAreNotSpoken) {
  auto t = table();
  t->receive(ctx, view(game(), 1));
  drain();
  clearSpoken();
  using blackjack::Card;
  // A card is rank then suit, with ranks 1 to 13 and suits 0 to 3. Ranks 14, 0 and -1 and suit 4
  // fall outside, so {2, 1}, the two of hearts, is all that remains and both expected lines name
  // that one card.
  json const odd = json::array({{14, 0}, {0, 1}, {5, 4}, {-1, 2}, {2, 1}});
  t->receive(ctx, {{"t", "poker_event"}, {"e", {{"t", "hole"}, {"player", "Ann"}, {"cards", odd}}}});
  t->receive(ctx, {{"t", "poker_event"}, {"e", {{"t", "street"}, {"street", "flop"}, {"cards", odd}}}});
  t->receive(ctx, {{"t", "poker_event"}, {"e", {{"t", "show"}, {"player", "Bob"}, {"cards", odd}}}});
  drain();
  std::string const two = t->cards(ctx, {Card{2, 1}});
  EXPECT_THAT(output.spoken(), Contains(phrase("poker.your_cards", {Arg("cards", two)})));
  EXPECT_THAT(output.spoken(), Contains(phrase("poker.street_flop", {Arg("cards", two)})));
  // A raw key in a line would show that a card without a phrase had reached the speech; this also
  // covers Bob's shown cards, which have no expected line above.
  for (auto const& line : output.spoken()) EXPECT_EQ(line.find("blackjack."), std::string::npos) << line;
}

// Online, seat 0 is somebody like any other, and the player's own seat is
// the one whose turn is yet to be announced.
TEST_F(PokerOnline, WhoseTurnNamesSeatZeroAndNeverThePlayerAsSomebodyElse) {
  auto t = table();
  // Gives the turn to a seat by a fresh view, throws away what the view made the table say, and
  // returns only the answer to the key.
  auto whoseTurn = [&](int toAct) {
    t->receive(ctx, view(game(3, toAct), 1));
    drain();
    clearSpoken();
    t->input(ctx, Input{ORV_ACTION_WHOSE_TURN, true, false});
    drain();
    return output.spoken();
  };
  EXPECT_THAT(whoseTurn(0), ElementsAre(phrase("poker.t_turn", {Arg("name", "Bob")})));
  // The server gave the player the turn: it is theirs, announced or not.
  EXPECT_THAT(whoseTurn(1), ElementsAre(phrase("poker.t_your_turn")));
  // turnName outlives the next view. The player's own name in it is passed over, so the view's
  // seat 2 answers with Cleo, while another's name wins over the view, as Bob's does below.
  t->turnName = "Ann";
  EXPECT_THAT(whoseTurn(2), ElementsAre(phrase("poker.t_turn", {Arg("name", "Cleo")})));
  t->turnName = "Bob";
  EXPECT_THAT(whoseTurn(2), ElementsAre(phrase("poker.t_turn", {Arg("name", "Bob")}))) << "the name last announced";
}

TEST_F(PokerOnline, SeatsAreFoundWhateverTheLetterCase) {
  auto t = table();
  t->receive(ctx, view(game(), 1));
  EXPECT_EQ(t->seatOf("ANN"), 1);
  EXPECT_EQ(t->seatOf("cleo"), 2);
  // A name that sits nowhere gives -1, so the result has to be checked before it is used as an
  // index.
  EXPECT_EQ(t->seatOf("Dee"), -1);
}

}  // namespace
}  // namespace orv::poker::test
