#pragma once
// What the top screen shows the host: a title, lines with the selected one,
// and for archery the target. The top screen fills a fresh one every frame.

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

struct Display {
  // The archery target; every other screen leaves the defaults.
  struct Target {
    bool shown = false;
    bool aiming = false;
    double x = 0;
    double y = 0;
    double maxX = 350;
    double maxY = 150;
    double ring = 16;
    std::int32_t rings = 11;
    std::int32_t round = 0;
    std::int32_t rounds = 0;
    std::int32_t arrowsLeft = 0;
    std::int32_t roundScore = 0;
    std::int32_t required = 0;
    std::int32_t total = 0;
  };

  std::string title;
  std::vector<std::string> lines;
  std::int32_t selected = -1;  // -1 for none
  Target target;
  // The top screen is a game on its way out, saying its last words.
  bool leaving = false;
};

}  // namespace orv
