#pragma once
// President's names for the action numbers its tables answer, from the
// frame's list; the interface layer checks them against the public header.

#include "frame/input.h"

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
