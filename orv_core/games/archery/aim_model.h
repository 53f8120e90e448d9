#pragma once
// The archery aim, played by ear: once the bow is drawn the aim sweeps left
// and right across the target on its own, faster near the centre and in
// later rounds, and after two seconds a vertical tremble sets in and grows.
// The referee replays the same sweep from the turn's start to the moment of
// release to find where the arrow lands, and scores the landing in rings
// whose width depends on the level. Pure computation, no sound, no state
// between calls; main thread.

#include <random>
#include <string>

namespace orv::archery {

inline constexpr int kArrowsPerRound = 3;
inline constexpr int kRounds = 16;            // 0 to 15 inside; 15 is the final round
inline constexpr double kHalfWidth = 350;     // x stays within -350..350
inline constexpr double kTrembleCap = 150;    // y stays within -150..150
inline constexpr double kStep = 1.0 / 240;    // the sweep moves in steps of this length
inline constexpr double kLongestAim = 60;     // aiming beyond this counts as this
inline constexpr double kTrembleOnset = 2;    // seconds of steady aim before the tremble
inline constexpr double kComicDistance = 208; // farther than this is a comic miss
inline constexpr int kScoringRings = 11;      // the outer ring is two widths wide

// The state of one aim, owned by whoever runs it.
struct Sweep {
  int round = 0;         // 0..15, sets the speed
  double x = 0;          // -350..350
  double y = 0;          // the tremble
  int direction = 1;     // +1 moving right, -1 left
  double time = 0;       // aiming time of the last step applied
  double amplitude = 0;  // of the tremble, at most 150
};

// The crowd's answer to an arrow.
struct CrowdReaction {
  int kind = 0;      // 0 none, 1 ooh, 2 applause
  int strength = 0;  // the applause's size; 0 otherwise
};

struct Landing {
  double x = 0;
  double y = 0;
};

struct AimCue {
  float pan = 0;
  float volume = 0;
  float pitch = 1;
};

inline constexpr int kNone = 0, kOoh = 1, kApplause = 2;

// A turn's aim: the start clamped into the line, y 0, no time yet.
Sweep newSweep(int round, double start, int direction);

}  // namespace orv::archery

namespace orv {

// Advances the sweep by whole steps up to `time`, the aiming time since the
// draw completed (cumulative, not a delta).
void archerySweep(archery::Sweep& s, double time);
// The shooter's release time sent to the referee: the aiming time of the
// last frame plus the time since it, less the player's measured latency,
// never below 0.
double archeryReleaseTime(double aimTime, double sinceUpdate, int latencyMs);
// One release error in seconds: normal, sd 0.006 s, within -0.015..0.015.
double archeryReleaseError(std::mt19937& rng);
// Where an arrow released `release` seconds after aiming began lands, by
// replaying the sweep from the turn's start (release within 0..60 s).
archery::Landing archeryLanding(int round, double startX, int direction, double release);
// 16, 12 or 9 for the levels 0, 1 and 2; other levels are clamped.
double archeryRingWidth(int level);
// 10 in the centre ring down to 1 in the outer ring, 0 beyond 11 widths.
int archeryPoints(double distance, double ringWidth);
// The points a round's three arrows must reach: round + 15.
int archeryRequirement(int round);
// The target sound's pan, volume and pitch for an aim.
archery::AimCue archeryAimCue(archery::Sweep const& s);
// How the stands answer an arrow; `arrow` is 1..3, `roundScore` includes it.
archery::CrowdReaction archeryCrowdReaction(int arrow, int points, int roundScore, int requirement,
                                            bool finalRoundSolo);
// 0 "archery", 1 "archery_intermediate", 2 "archery_advanced", -1 otherwise.
int archeryLevel(std::string const& gameId);

}  // namespace orv
