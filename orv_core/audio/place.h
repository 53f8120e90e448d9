#pragma once
// The room that the reverb of the Effects bus adds.

#include <cstdint>

namespace orv {

enum class Place : std::uint32_t {
  None = 0,   // no reverberation: fade out, then pass through
  Taps = 1,   // tapped-delay room (every nonzero value but 2)
  Combs = 2,  // comb-filter room with early reflections
};

}  // namespace orv
