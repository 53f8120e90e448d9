#pragma once
// Poker's names for the action numbers its table answers, from the frame's
// list; the interface layer checks them against the public header. The
// digits read the player's cards.

#include "frame/input.h"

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
