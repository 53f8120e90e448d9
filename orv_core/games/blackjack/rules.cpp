/*
 * Settles a blackjack hand against the dealer's, turns the outcome into the chips returned, and
 * decides whether the dealer draws.
 */
#include "games/blackjack/rules.h"

namespace orv::blackjack {

Outcome handOutcome(std::vector<Card> const& hand, std::vector<Card> const& dealer, bool split) {
  bool const natural = isNatural(hand, split);
  // Naturals come before totals: a natural beats a dealer's 21 made with three cards.
  if (dealer.size() == 2) {
    bool const dealerNatural = handTotal(dealer) == 21;
    if (natural && dealerNatural) return Outcome::Push;
    if (natural) return Outcome::Blackjack;
    if (dealerNatural) return Outcome::Lose;
  } else if (natural) {
    return Outcome::Blackjack;
  }
  int const mine = handTotal(hand);
  int const theirs = handTotal(dealer);
  // Tested before the dealer's bust, so a player over 21 loses even when both are.
  if (mine > 21) return Outcome::Lose;
  if (theirs > 21) return Outcome::Win;
  if (mine < theirs) return Outcome::Lose;
  return mine == theirs ? Outcome::Push : Outcome::Win;
}

long long payout(Outcome outcome, long long stake) {
  switch (outcome) {
    case Outcome::Lose: return 0;
    case Outcome::Push: return stake;
    case Outcome::Win: return 2 * stake;
    // Amounts include the stake, and the half chip is dropped: 15 returns 15 + 22 = 37.
    case Outcome::Blackjack: return stake + (3 * stake) / 2;
  }
  return 0;
}

bool dealerDraws(std::vector<Card> const& dealer) { return handTotal(dealer) <= 16; }

}  // namespace orv::blackjack
