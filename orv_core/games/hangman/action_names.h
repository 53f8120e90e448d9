#pragma once
// Hangman's names for the action numbers its tables answer, from the
// frame's list; the interface layer checks them against the public header.

#include "frame/input.h"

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
