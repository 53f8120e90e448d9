#pragma once
// The chips of a stake, heard at once outside the speech queue: one chip per
// 25 (from one below 25 up to eight from 175), each a random chip sound at a
// slightly random pitch and spacing, then the heap of chips for a stake above
// 199. Shared by the local and the online blackjack table, which pick with
// one generator of the program's life.

#include <random>
#include <string>
#include <vector>

namespace orv {
struct Context;
}

namespace orv::blackjack {

struct ChipSound {
  std::string name;  // sound name below the sounds folder
  float pitch;
  double delay;  // seconds from now
};

// The sounds of a stake, drawing from gen.
std::vector<ChipSound> chipSounds(long long amount, std::mt19937& gen);
// Plays the sounds of a stake at the pan and distance of its seat.
void betSound(Context& ctx, long long amount, float pan, float distance);

}  // namespace orv::blackjack
