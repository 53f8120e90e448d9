#pragma once
// The desktop's copy of the core's display model: what the game view shows.

#include <string>
#include <vector>

#include "api/orv.h"

namespace orv::desktop {

struct Picture {
  // The archery target, the core's record with its integers widened.
  struct Target {
    bool shown = false;
    bool aiming = false;
    double x = 0;
    double y = 0;
    double maxX = 350;
    double maxY = 150;
    double ring = 16;
    long long rings = 11;
    long long round = 0;
    long long rounds = 0;
    long long arrowsLeft = 0;
    long long roundScore = 0;
    long long required = 0;
    long long total = 0;

    bool operator==(Target const&) const = default;
  };

  std::string title;
  std::vector<std::string> lines;
  int selected = -1;
  std::vector<std::string> subtitles;
  Target target;
  // A game on its way out, saying its last words: no page the player stays on.
  bool leaving = false;
  // A page that stands for a state (the connection lost): the text it
  // stands at, said as it came and never again; empty on other pages.
  std::string status;

  bool operator==(Picture const&) const = default;

  // Menu lines are shown as a list: there are lines and no target.
  bool showsMenu() const { return !lines.empty() && !target.shown; }
};

// Reads the whole display model (never during an orv_update).
Picture readPicture(orv_handle* core);

}  // namespace orv::desktop
