// Whatever covers the table during a move or a hand's result, what it was
// saying is said once when it is uncovered, and the table goes on from there.

#include <memory>

#include "cover_cases.h"
#include "poker_fixture.h"
#include "table_fixture.h"

namespace orv::poker::test {
namespace {

using orv::test::Moment;
using orv::test::stopQuestionAnsweredNo;
using orv::test::underEachCover;

// Heads-up on the river, the player's check or call ends the hand in a
// showdown.
Game riverOfThePlayer() {
  Game g = table({5000, 5000});
  deal(g, 0, {"As Kd", "2h 3h"}, "2c 7d 9h Js 3s");
  for (int i = 0; i < 40 && g.street != 5; ++i) {
    Game next = g;
    next.act(next.to_act, Move{1, 0});
    if (next.street == 5 && g.to_act == 0) break;
    g = next;
  }
  g.events.clear();
  return g;
}

// The player's first move of a hand, with more of the hand to come.
Game firstMoveOfThePlayer() {
  Game g = table({5000, 5000, 5000});
  deal(g, 2, {"As Kd", "2h 3h", "5c 5d"}, "2c 7d 9h Js 3s");
  for (int i = 0; i < 10 && g.to_act != 0; ++i) g.act(g.to_act, Move{1, 0});
  g.events.clear();
  return g;
}

TEST_F(PokerTableTest, WhateverCoversAMoveOrAResultItIsSaidOnceAndTheHandGoesOn) {
  struct Case {
    char const* moment;
    Game game;
  };
  for (Case const& c : {Case{"a hand's result", riverOfThePlayer()}, Case{"a move", firstMoveOfThePlayer()}}) {
    SCOPED_TRACE(c.moment);
    ASSERT_EQ(c.game.to_act, 0);
    std::unique_ptr<PokerTable> t;
    std::unique_ptr<GameInfo> info;
    int hand = 0;
    int street = 0;
    underEachCover(ctx, speech, output,
                   Moment{.reach =
                              [&] {
                                t = reopen(c.game);
                                info = orv::test::hostGame(ctx, *t, "poker");
                                hand = t->game.hand;
                                t->play(ctx, Move{1, 0});
                                street = t->game.street;
                              },
                          .goOn =
                              [&] {
                                return playUntil(*t, [&] {
                                  return t->game.hand > hand || (street != 5 && t->game.street != street);
                                });
                              },
                          .leave = [&] { t.reset(); }},
                   {stopQuestionAnsweredNo()});
  }
}

}  // namespace
}  // namespace orv::poker::test
