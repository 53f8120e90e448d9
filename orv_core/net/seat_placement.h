#pragma once
// Where the people of a table are heard: a pan in units of 90 degrees (0
// ahead, -1 left, 1 right, beyond 1 behind) and a distance (the nearest
// seat is 1.5). Names are compared folded. Pure.

#include <string>
#include <string_view>
#include <vector>

namespace orv::net {

// A line spread from -0.8 (first) to 0.8 (last); 0 for a name not in it or
// a line of fewer than two.
float linePan(std::vector<std::string> const& line, std::string const& name);
// Twice the gap between two places, at least 1.5; 5 when either is missing.
float lineDistance(std::vector<std::string> const& line, std::string const& a, std::string const& b);

// One person of a table as heard from the player's seat: the name is the
// table's own, valid while the table is unchanged.
struct SeatPlace {
  std::string_view name;
  float pan = 0.0f;
  float distance = 1.5f;
};

}  // namespace orv::net
