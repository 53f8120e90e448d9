// Whatever covers the table during a bot's move or the end of a round, what
// it was saying is said once when it is uncovered, and the next round is
// dealt.

#include <functional>
#include <memory>

#include "cover_cases.h"
#include "stacked.h"
#include "table_fixture.h"

namespace orv::president::test {
namespace {

using orv::test::Moment;
using orv::test::stopQuestionAnsweredNo;
using orv::test::underEachCover;

TEST_F(TableTest, WhateverCoversAMoveOrTheRoundsEndItIsSaidOnceAndTheTableGoesOn) {
  struct Case {
    char const* moment;
    Stack stack;
    // The moment has come: what the table queued is its narration.
    std::function<bool(PresidentTable const&)> reached;
    std::function<bool(PresidentTable const&)> wentOn;
  };
  // B lays its last card: only A is left and the round ends.
  Stack const lastCard{{{{5, 0}, {6, 0}}, {{13, 0}}, {}, {}}, {}, -1, 1};
  // B lays one of its cards and the round goes on.
  Stack const oneOfMany{{{{5, 0}, {6, 0}}, {{13, 0}, {9, 0}}, {{4, 0}}, {}}, {}, -1, 1};
  Case const cases[] = {
      {"the end of a round", lastCard, [](PresidentTable const& t) { return !t.game.going; },
       [](PresidentTable const& t) { return t.game.round == 2 && t.game.going; }},
      {"a bot's move", oneOfMany, [](PresidentTable const& t) { return t.game.to_act != 1; },
       [](PresidentTable const& t) { return t.game.to_act != 2; }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.moment);
    std::unique_ptr<PresidentTable> t;
    std::unique_ptr<GameInfo> info;
    auto run = [&](std::function<bool()> const& done) {
      for (int i = 0; i < 2000; ++i) {
        if (done()) return true;
        drain();
        t->update(ctx, 0.25);
        ctx.update(0);
      }
      return done();
    };
    underEachCover(ctx, speech, output,
                   Moment{.reach =
                              [&] {
                                t = std::make_unique<PresidentTable>(false);
                                t->game = stacked(c.stack);
                                t->characters.assign(t->game.seats.size(), Character{});
                                info = orv::test::hostGame(ctx, *t, "president");
                                ASSERT_TRUE(run([&] { return c.reached(*t); }));
                              },
                          .goOn = [&] { return run([&] { return c.wentOn(*t); }); },
                          .leave = [&] { t.reset(); }},
                   {stopQuestionAnsweredNo()});
  }
}

}  // namespace
}  // namespace orv::president::test
