#pragma once
// How a settled blackjack hand fares against the dealer and what it pays.
// Shared by the player's hands and the bots'.

#include <cstdint>
#include <vector>

#include "games/cards/card.h"

namespace orv::blackjack {

enum class Outcome : std::uint32_t { Lose = 0, Push = 1, Win = 2, Blackjack = 3 };

// A hand (from a split or not) against the dealer's final cards. Naturals
// count only on two cards; a hand over 21 loses even when the dealer busts.
Outcome handOutcome(std::vector<Card> const& hand, std::vector<Card> const& dealer, bool split);
// What a settled stake adds to the balance (the stake itself was taken
// earlier): nothing, the stake, twice the stake, or the stake and 3 to 2
// rounded toward zero.
long long payout(Outcome outcome, long long stake);
// The dealer draws on 16 or less and stands on every 17, soft ones included.
bool dealerDraws(std::vector<Card> const& dealer);

}  // namespace orv::blackjack
