#pragma once
// The latency test: the player presses Space in time with a steady beat of
// clicks, and the median delay of the presses becomes the "latencyMs"
// setting, with which timing games correct the player's shots. A small menu
// starts a run or resets the setting; the run is a screen of its own.

#include <memory>

#include "frame/screen.h"

namespace orv {

struct Context;

// The test's menu: start a run, or reset the stored delay to 0.
std::unique_ptr<Screen> makeLatencyTest(Context& ctx);

}  // namespace orv
