// Whatever covers the table when a word ends or the game does, what it was
// saying is said once when it is uncovered; the next word comes, and the
// game closes only once its end has been said.

#include <memory>

#include "cover_cases.h"
#include "table_fixture.h"

namespace orv::test {
namespace {

TEST_F(HangmanTableTest, WhateverCoversAWordsResultOrTheGamesEndItIsSaidOnceAndTheGameGoesOn) {
  for (int words : {2, 1}) {
    bool const last = words == 1;
    SCOPED_TRACE(last ? "the game's end" : "a word's result");
    stored()["options"] = {{"words", words}};
    std::unique_ptr<HangmanTable> t;
    std::unique_ptr<GameInfo> info;
    auto frames = [&](std::function<bool()> const& done) {
      for (int i = 0; i < 2400; ++i) {
        if (done()) return true;
        ctx.update(0.05);
      }
      return done();
    };
    underEachCover(ctx, speech, output,
                   Moment{.reach =
                              [&] {
                                t = std::make_unique<HangmanTable>(false);
                                info = hostGame(ctx, *t, "hangman");
                                t->start(ctx, IGame::Mode::New);
                                ASSERT_TRUE(frames([&] { return t->playing(); }));
                                drain();
                                t->game.word("eleve");
                                t->flush(ctx);
                                if (last) {
                                  // The word's result heard, the end is queued.
                                  ASSERT_TRUE(frames([&] { return t->over; }));
                                  ASSERT_FALSE(speech.idle());
                                }
                              },
                          .goOn =
                              [&] {
                                if (last) return frames([&] { return ctx.screens.empty(); }) && t->finished();
                                return frames([&] { return t->game.word_number == 2 && t->playing(); });
                              },
                          .leave = [&] { t.reset(); }},
                   // Once the game is over there is nothing left to stop.
                   last ? std::vector<Cover>{} : std::vector<Cover>{stopQuestionAnsweredNo()});
  }
}

}  // namespace
}  // namespace orv::test
