#pragma once
// Blackjack's names for the action numbers its tables answer, from the
// frame's list; the interface layer checks them against the public header.

#include "frame/input.h"

namespace orv::blackjack::keys {

inline constexpr Action BetUp = actions::StepUp;
inline constexpr Action BetDown = actions::StepDown;
inline constexpr Action Double = actions::KeyD;
inline constexpr Action Split = actions::KeyP;
inline constexpr Action Surrender = actions::KeyA;
inline constexpr Action MyHands = 41;  // no key sends it
inline constexpr Action DealerCards = 42;  // no key sends it
inline constexpr Action BalanceStake = actions::KeyV;
inline constexpr Action WholeTable = actions::KeyShiftT;
inline constexpr Action HandTotal = actions::KeyG;
inline constexpr Action DealerTotal = actions::KeyShiftG;
// The digits read the player's cards, Shift with the digits the dealer's.
inline constexpr Action FirstCardKey = actions::Digit1;
inline constexpr Action LastCardKey = actions::KeyShiftG;

}  // namespace orv::blackjack::keys
