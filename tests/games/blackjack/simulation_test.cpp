// The house edge of these rules, measured: millions of rounds of the bots'
// basic strategy with a flat bet, dealt from the table's shoe, played by the
// bots' own play and settled by the table's outcome and payout rules.

#include <gtest/gtest.h>

#include <cmath>

#include "games/blackjack/bot_play.h"
#include "games/blackjack/dealer.h"
#include "games/blackjack/rules.h"
#include "games/blackjack/shoe.h"

namespace orv::blackjack {
namespace {

struct Result {
  long long net = 0;   // chips won, over all rounds
  double squares = 0;  // sum of the squared result of each round, in stakes
};

// One round of one bot against the dealer, the way the table plays it:
// reshuffle at three quarters, deal, the dealer's peek under an ace or a
// ten, the bot's play unless it holds a natural, the dealer's draws while a
// hand is live, and the settlement.
long long playRound(Shoe& shoe, long long stake) {
  if (shoe.next >= static_cast<std::size_t>(static_cast<double>(shoe.cards.size()) * 0.75)) shoe.refill();
  long long balance = 1'000'000'000;  // never too poor to double or split
  long long const start = balance;
  std::vector<BotHand> hands(1);
  hands[0].stake = stake;
  balance -= stake;
  std::vector<Card> dealer;
  for (int pass = 0; pass < 2; ++pass) {
    hands[0].cards.push_back(shoe.draw());
    dealer.push_back(shoe.draw());
  }
  Card const up = dealer[0];
  bool const peeked = (up.rank == 1 || up.rank >= 10) && isNatural(dealer, false);
  if (!peeked && !isNatural(hands[0].cards, false)) {
    playBotHands(hands, balance, shoe, up, nullptr);
    bool live = false;
    for (auto const& h : hands)
      live = live || !(h.surrendered || handTotal(h.cards) > 21 || isNatural(h.cards, h.split));
    while (live && dealerDraws(dealer)) dealer.push_back(shoe.draw());
  }
  for (auto const& h : hands)
    if (!h.surrendered) balance += payout(handOutcome(h.cards, dealer, h.split), h.stake);
  return balance - start;
}

TEST(Simulation, BasicStrategyLosesTheKnownHouseEdge) {
  if (ORV_SANITIZED) GTEST_SKIP() << "millions of rounds: the normal build only";
  // Six decks, dealer stands on soft 17, peek, double any two cards and
  // after splits, split to four hands, one card to split aces, late
  // surrender, 3 to 2: basic strategy gives the house about 0.36% of the
  // stakes (the published edge of these rules; this chart's one deviation,
  // doubling 11 against an ace, costs a hundredth of a percent), so a
  // round returns -0.0036 stakes on average. One round's result has a
  // standard deviation of about 1.14 stakes, so over N = 10,000,000 rounds
  // the mean moves by 1.14 / sqrt(N) = 0.00036 per stake; the interval
  // [-0.0055, -0.0017] is -0.0036 give or take five and a bit of those.
  // Paying a natural 1 to 1 moves the mean by about -0.022, keeping a
  // pushed stake by -0.085, a free double or split by +0.01 or more, a
  // surrender that gives nothing back by -0.02: all far outside it.
  constexpr long long kRounds = 10'000'000;
  constexpr long long kStake = 10;
  Shoe shoe;
  shoe.gen.seed(freshSeed());
  shoe.refill();
  Result r;
  for (long long i = 0; i < kRounds; ++i) {
    long long const result = playRound(shoe, kStake);
    r.net += result;
    double const stakes = static_cast<double>(result) / kStake;
    r.squares += stakes * stakes;
  }
  double const mean = static_cast<double>(r.net) / static_cast<double>(kRounds * kStake);
  double const spread = std::sqrt(r.squares / kRounds - mean * mean);
  EXPECT_GT(mean, -0.0055);
  EXPECT_LT(mean, -0.0017);
  EXPECT_NEAR(spread, 1.14, 0.03) << "the spread the interval was derived from";
  RecordProperty("return_per_stake", std::to_string(mean));
}

}  // namespace
}  // namespace orv::blackjack
