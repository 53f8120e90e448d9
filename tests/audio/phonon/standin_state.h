#pragma once
// What the stand-in binaural library counts and can be told, read by the
// tests through its exported phonon_standin_state().

#include <atomic>

extern "C" {

struct StandinState {
  // Objects alive.
  int contexts;
  int hrtfs;
  int effects;
  // Calls of the audio thread.
  int resets;
  std::atomic<int> applies;  // also read by a test while the audio thread counts
  // Calls whose arguments differ from what the renderer is meant to pass.
  int badCalls;
  // Creation to refuse.
  bool failContext;
  bool failHrtf;
  bool failEffect;
};

StandinState* phonon_standin_state();
}
