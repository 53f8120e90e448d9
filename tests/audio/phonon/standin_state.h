#pragma once
// What the stand-in binaural library counts and can be told, read by the
// tests through its exported phonon_standin_state().

extern "C" {

struct StandinState {
  // Objects alive.
  int contexts;
  int hrtfs;
  int effects;
  // Calls of the audio thread.
  int resets;
  int applies;
  // Calls whose arguments differ from what the renderer is meant to pass.
  int badCalls;
  // Creation to refuse.
  bool failContext;
  bool failHrtf;
  bool failEffect;
};

StandinState* phonon_standin_state();
}
