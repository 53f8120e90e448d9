#include "games/archery/bot_aim.h"

#include <algorithm>
#include <cmath>

#include "games/archery/aim_model.h"
#include "games/archery/sweep_step.h"

namespace orv {

namespace {

constexpr double kFirstCandidate = 0.3;
constexpr double kLastCandidate = 2.8;  // exclusive

}  // namespace

using namespace archery;

double archeryBotAimPlain(int round, double start, int direction) {
  double best = 1e9;
  double chosen = kFirstCandidate;
  for (double t = kFirstCandidate; t < kLastCandidate; t += kStep) {
    double const x = std::abs(archeryLanding(round, start, direction, t).x);
    if (x < best) {
      best = x;
      chosen = t;
    }
  }
  return chosen;
}

double archeryBotAim(int round, double start, int direction) {
  // The landing of candidate t is the aim after every step whose time is at
  // most t plus the slack; candidates and step times both grow, so one
  // sweep serves them all. Both sequences are built by the same additions
  // as in the replay, so every comparison comes out as it does there.
  Sweep s = newSweep(round, start, direction);
  SweepSpeed const speed = sweepSpeed(s.round);
  double stepTime = kStep;  // time of the next step not yet applied
  double best = 1e9;
  double chosen = kFirstCandidate;
  for (double t = kFirstCandidate; t < kLastCandidate; t += kStep) {
    double const limit = std::min(t, kLongestAim) + kStepSlack;
    for (; stepTime <= limit; stepTime += kStep) stepX(s.x, s.direction, speed);
    double const x = std::abs(s.x);
    if (x < best) {
      best = x;
      chosen = t;
    }
  }
  return chosen;
}

}  // namespace orv
