#pragma once
// One horizontal step of the aim sweep, shared by the live aim, the
// referee's replay and the bots' search so that all three move the aim by
// the very same arithmetic.

#include <cmath>
#include <numbers>

#include "games/archery/aim_model.h"

namespace orv::archery {

// Step times are compared with the aiming time plus this, so that a time
// built by adding steps is never lost to rounding.
inline constexpr double kStepSlack = 0.000000001;

struct SweepSpeed {
  double a = 0;  // units per step-second at the edges, / 60
  double k = 0;  // added at the centre
};

inline SweepSpeed sweepSpeed(int round) {
  double const a = (round * 2.5 / 15 + 1) * 1.25;
  return {a, 1.5 * a - 0.5};
}

// Moves x by one step and turns at the edges.
inline void stepX(double& x, int& direction, SweepSpeed const& speed) {
  x = x + (speed.a + speed.k * std::cos(std::numbers::pi * x / 700)) * 60 * direction * kStep;
  if (x > kHalfWidth) {
    x = kHalfWidth;
    direction = -1;
  } else if (x < -kHalfWidth) {
    x = -kHalfWidth;
    direction = 1;
  }
}

}  // namespace orv::archery
