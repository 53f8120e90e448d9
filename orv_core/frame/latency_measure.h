#pragma once
// How far the player's key presses lie from the beats they answer: each
// press goes to its nearest beat, within 0.3 s, and a beat takes only its
// first press. A pure function, so the latency test's judgement is testable
// apart from any sound.

#include <vector>

namespace orv::latency {

struct Result {
  int matched = 0;      // beats that received a press
  double median = 0;    // seconds; positive when the presses come after the beats
  double spread = 0;    // seconds; median absolute deviation from `median`
};

// Times in seconds on one clock. A press as far from two beats goes to the
// earlier one. With no matched beat, median and spread are 0.
Result measure(std::vector<double> const& beats, std::vector<double> const& presses);

}  // namespace orv::latency
