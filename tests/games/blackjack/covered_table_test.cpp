// Whatever covers the table during the dealer's play or a hand's result, what
// it was saying is said once when it is uncovered, and the bets open.

#include <memory>

#include "cover_cases.h"
#include "table_fixture.h"

namespace orv {
namespace {

using blackjack::Card;
using Phase = BlackjackGame::Phase;
using test::Moment;
using test::underEachCover;

Card c(int rank, int suit = 0) { return Card{static_cast<std::uint32_t>(rank), static_cast<std::uint32_t>(suit)}; }

class CoveredTable : public test::BlackjackTest {};

TEST_F(CoveredTable, WhateverCoversTheDealersPlayOrAResultItIsSaidOnceAndTheBetsOpen) {
  struct Case {
    char const* moment;
    std::vector<Card> shoe;
    // The keys that bring the table to the moment (Enter deals and stands).
    int enters;
  };
  Case const cases[] = {
      // 18 against the dealer's 10 and 2: the dealer draws 3 and 4 to 19.
      {"the dealer's play", {c(10), c(10), c(8), c(2), c(3), c(4)}, 2},
      // An ace and a king against the dealer's 9: the hand ends at the deal.
      {"a natural's result", {c(1), c(9), c(13), c(7)}, 1},
      // The last hand's result still being said when the next one, a
      // natural, is dealt.
      {"a natural dealt over the last result", {c(10), c(10), c(8), c(9), c(1), c(9), c(13), c(7)}, 3},
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(k.moment);
    std::unique_ptr<BlackjackGame> game;
    std::unique_ptr<GameInfo> info;
    int hands = 0;
    underEachCover(ctx, speech, output,
                   Moment{.reach =
                              [&] {
                                game = open(k.shoe);
                                info = test::hostGame(ctx, *game, "blackjack");
                                for (int i = 0; i < k.enters; ++i) {
                                  key(*game, actions::Activate);
                                  // Only the first deal is heard to its end.
                                  if (i == 0 && k.enters == 2) drain();
                                }
                                ASSERT_EQ(game->phase, Phase::Betting) << "the hand is over, its words queued";
                                hands = game->handsPlayed;
                              },
                          .goOn =
                              [&] {
                                for (int i = 0; i < 200 && !speech.idle(); ++i) ctx.update(0.5);
                                return speech.idle() && game->betsOpen && game->handsPlayed == hands;
                              },
                          .leave = [&] { game.reset(); }});
  }
}

}  // namespace
}  // namespace orv
