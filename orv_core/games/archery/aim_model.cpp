#include "games/archery/aim_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "games/archery/sweep_step.h"

namespace orv::archery {

Sweep newSweep(int round, double start, int direction) {
  Sweep s;
  s.round = round;
  s.x = std::clamp(start, -kHalfWidth, kHalfWidth);
  s.direction = direction >= 0 ? 1 : -1;
  return s;
}

}  // namespace orv::archery

namespace orv {

using namespace archery;

void archerySweep(Sweep& s, double time) {
  double const limit = std::min(time, kLongestAim) + kStepSlack;
  SweepSpeed const speed = sweepSpeed(s.round);
  // Step times are always the previous one plus a step, from 0, so that the
  // live aim and the referee's replay meet the same times.
  for (double t = s.time + kStep; t <= limit; t += kStep) {
    stepX(s.x, s.direction, speed);
    if (t > kTrembleOnset) {
      s.amplitude = std::min((s.amplitude > 0 ? s.amplitude : 0.1) * (1 + kStep), kTrembleCap);
      s.y = s.amplitude * std::sin((t - kTrembleOnset) * 10);
    }
    s.time = t;
  }
}

double archeryReleaseTime(double aimTime, double sinceUpdate, int latencyMs) {
  return std::max(0.0, aimTime + sinceUpdate - latencyMs / 1000.0);
}

double archeryReleaseError(std::mt19937& rng) {
  std::normal_distribution<double> error(0.0, 0.006);
  return std::clamp(error(rng), -0.015, 0.015);
}

Landing archeryLanding(int round, double startX, int direction, double release) {
  // The replay is a fresh aim swept to the release: the same steps at the
  // same times as the shooter heard.
  Sweep s = newSweep(round, startX, direction);
  archerySweep(s, std::max(release, 0.0));
  return {s.x, s.y};
}

double archeryRingWidth(int level) {
  switch (std::clamp(level, 0, 2)) {
    case 0: return 16;
    case 1: return 12;
    default: return 9;
  }
}

int archeryPoints(double distance, double ringWidth) {
  for (int ring = 1; ring <= 9; ++ring)
    if (distance <= ring * ringWidth) return 11 - ring;
  return distance <= kScoringRings * ringWidth ? 1 : 0;
}

int archeryRequirement(int round) { return round + 15; }

AimCue archeryAimCue(Sweep const& s) {
  AimCue cue;
  cue.pan = static_cast<float>(s.x / kHalfWidth);
  cue.volume = static_cast<float>(0.5 * std::max(0.0, 1 - std::abs(s.x) / kHalfWidth));
  cue.pitch = static_cast<float>(1 + 0.26 * s.y / kTrembleCap);
  return cue;
}

CrowdReaction archeryCrowdReaction(int arrow, int points, int roundScore, int requirement, bool finalRoundSolo) {
  if (arrow < 3) {
    bool const reachable = roundScore + 10 * (3 - arrow) >= requirement;
    if (points >= 4 && reachable) return {kApplause, points};
    return {kOoh, 0};
  }
  if (roundScore < requirement) return {kOoh, 0};
  // The winner's ovation follows instead.
  if (finalRoundSolo) return {kNone, 0};
  return {kApplause, std::max(points, 6)};
}

int archeryLevel(std::string const& gameId) {
  if (gameId == "archery") return 0;
  if (gameId == "archery_intermediate") return 1;
  if (gameId == "archery_advanced") return 2;
  return -1;
}

}  // namespace orv
