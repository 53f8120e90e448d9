// Whatever covers the table during the dealer's play or a hand's result, what
// it was saying is said once when it is uncovered, and the bets open.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cover_cases.h"
#include "frame/menu_screen.h"
#include "table_fixture.h"

namespace orv {
namespace {

using blackjack::Card;
using Phase = BlackjackGame::Phase;
using test::Moment;
using test::underEachCover;

Card c(int rank, int suit = 0) { return Card{static_cast<std::uint32_t>(rank), static_cast<std::uint32_t>(suit)}; }

class CoveredTable : public test::BlackjackTest {
 protected:
  // Once all is said: the insurance question on a bet of 10 was asked, and
  // `card` named before it.
  void expectNamedBeforeTheQuestion(Card card) {
    drain();
    std::vector<std::string> const heard = spoken();
    auto const asked = std::find(heard.begin(), heard.end(), phrase("blackjack.ask_insurance", {Arg("n", 5)}));
    ASSERT_NE(asked, heard.end()) << "the question was asked";
    std::string const cards = name(card);
    EXPECT_TRUE(std::any_of(heard.begin(), asked, [&cards](std::string const& t) {
      return t.find(cards) != std::string::npos;
    })) << "the player's cards are said before the question";
  }
};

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

// The deal shows the dealer's ace and the pause comes while the cards are
// being said: back from it, the held cards are said before the insurance
// question is asked.
TEST_F(CoveredTable, BackFromThePauseTheCardsComeBeforeTheInsuranceQuestion) {
  auto game = open({c(10), c(1), c(8), c(5)});
  auto const info = test::hostGame(ctx, *game, "blackjack");
  drain();
  clearSpoken();
  keyOnTop(actions::Activate);  // deals
  speech.update(0.01);
  ASSERT_FALSE(speech.idle()) << "the deal is being said";
  keyOnTop(actions::Back);
  auto* pause = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  ASSERT_NE(pause, nullptr);
  pause->choose(ctx, 0);
  for (int i = 0; i < 200 && game->phase == Phase::Question && ctx.screens.back()->keepsVoice(); ++i) {
    speech.update(0.5);
    ctx.update(0.5);
  }
  expectNamedBeforeTheQuestion(c(8));
  ctx.popTo(nullptr);
  ctx.update(0);
}

// Back from the pause while the deal is said, the table asks its question
// twice over (once from the deal, once on the way back): the call left
// over, waiting behind what the player's quick keys queued, never puts up
// the next hand's question ahead of that hand's cards.
TEST_F(CoveredTable, AQuestionLeftOverNeverAsksTheNextHandsBeforeItsCards) {
  // Hand 1: 10 and 6 against the dealer's ace over a 5, and a king busts
  // it; hand 2: 10 and 8 against the dealer's ace again.
  auto game = open({c(10), c(1), c(6), c(5), c(13), c(10), c(1), c(8), c(5)});
  auto const info = test::hostGame(ctx, *game, "blackjack");
  drain();
  keyOnTop(actions::Activate);  // deals
  speech.update(0.01);
  keyOnTop(actions::Back);
  auto* pause = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  ASSERT_NE(pause, nullptr);
  pause->choose(ctx, 0);
  for (int i = 0; i < 200 && ctx.screens.back()->keepsVoice(); ++i) ctx.update(0.5);
  auto* asked = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  ASSERT_NE(asked, nullptr) << "the question is up";
  // No, a hit that busts, and the next deal, in one go.
  clearSpoken();
  asked->choose(ctx, 1);
  keyOnTop(actions::Select);
  keyOnTop(actions::Activate);
  ASSERT_EQ(game->phase, Phase::Question) << "the next hand asks";
  for (int i = 0; i < 200 && ctx.screens.back()->keepsVoice(); ++i) ctx.update(0.5);
  // Only the next hand has a card of 8.
  expectNamedBeforeTheQuestion(c(8));
  ctx.popTo(nullptr);
  ctx.update(0);
}

}  // namespace
}  // namespace orv
