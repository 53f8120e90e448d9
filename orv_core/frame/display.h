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
  // A page that stands for a state the player stays on (the connection
  // lost, the server out of reach): the text it stands at, which changes
  // only with that state and is said as it comes, never again as the player
  // comes back to the page. Empty on every other page, a game's above all,
  // whose text follows the play and may come after the player is back.
  std::string status;
};

}  // namespace orv
