#pragma once
// The table games' names for the action numbers their tables answer, from
// the frame's list; the interface layer checks them against the public
// header. They stand side by side because one number means a different
// thing in each game (KeyD: blackjack's double, poker's and President's
// hand, hangman's word).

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

// The digits read the player's cards.
namespace orv::poker::keys {

inline constexpr Action Hand = actions::KeyD;
inline constexpr Action Pot = actions::KeyP;
inline constexpr Action AllIn = actions::KeyA;
inline constexpr Action ToCall = actions::KeyV;
inline constexpr Action Table = actions::KeyShiftT;
inline constexpr Action Best = actions::KeyG;
inline constexpr Action Fold = actions::KeyF;
inline constexpr Action CheckCall = actions::KeyC;
inline constexpr Action Raise = 70;  // no key sends it
inline constexpr Action Board = actions::KeyE;
inline constexpr Action Rules = actions::KeyShiftR;
inline constexpr Action Chips = actions::KeyShiftS;
inline constexpr Action Seated = actions::KeyShiftW;
inline constexpr Action Invested = actions::KeyI;
inline constexpr Action BlindTimer = actions::KeyL;
inline constexpr Action Stop = actions::KeyX;

}  // namespace orv::poker::keys

namespace orv::president::keys {

inline constexpr Action Lay = actions::Activate;
inline constexpr Action Hand = actions::KeyD;
inline constexpr Action Pass = actions::KeyP;
inline constexpr Action CardsLeft = actions::KeyC;
inline constexpr Action Table = actions::KeyE;
inline constexpr Action Rules = actions::KeyShiftR;
inline constexpr Action Scores = actions::KeyShiftS;
inline constexpr Action Seated = actions::KeyShiftW;
inline constexpr Action Stop = actions::KeyX;

}  // namespace orv::president::keys

namespace orv::hangman::keys {

inline constexpr Action Letter = actions::Activate;
inline constexpr Action Word = actions::KeyD;
inline constexpr Action ErrorsLeft = actions::KeyV;
inline constexpr Action Rules = actions::KeyShiftR;
inline constexpr Action AllPoints = actions::KeyShiftS;
inline constexpr Action Seated = actions::KeyShiftW;
inline constexpr Action Hint = actions::KeyI;
inline constexpr Action Tried = actions::KeyL;
inline constexpr Action Stop = actions::KeyX;
inline constexpr Action Guess = actions::KeyCtrlReturn;

}  // namespace orv::hangman::keys
