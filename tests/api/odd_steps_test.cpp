// Any time step a host can pass, in every screen and game: a step that is no
// number, infinite, huge, negative or zero moves nothing it should not, and
// no clock becomes a number no count can hold (the sanitized builds watch
// every conversion). The screens are found by walking the menus through the
// host interface, as a player would.

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/orv.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;

constexpr double kInf = std::numeric_limits<double>::infinity();
double const kOddSteps[] = {std::nan(""), kInf, -kInf, 1e300, -1e300, -1, -0.0, 0,
                            std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()};

// The keys a game answers with a report or a move, never by leaving it.
int const kGameKeys[] = {ORV_ACTION_UP, ORV_ACTION_DOWN, ORV_ACTION_LEFT, ORV_ACTION_RIGHT, 18, 19, 20, 21, 29,
                         31, 33, 36, 37, 38, 39, 40, 41, 42, 43, 44, 64, 65, 66, 67, 70, 71, 72, 73, 74, 75, 76, 77};

struct Walk {
  TestHost& host;
  std::set<std::string> seen;  // the titles already shaken
  std::vector<std::string> visited;

  std::string title() const { return host.display().title; }

  // Every odd step, each followed by real time: a key held through it, and
  // the game's own reports of its clocks.
  void shake() {
    orv_handle* h = host.handle();
    for (double step : kOddSteps) {
      orv_update(h, step);
      orv_update_speech(h, step);
      host.tick(0.05, 2);
    }
    for (int key : kGameKeys) {
      host.down(key);
      for (double step : kOddSteps) orv_update(h, step);
      host.up(key);
      host.tick(0.05);
    }
  }

  bool backTo(std::string const& wanted) {
    for (int i = 0; i < 6 && title() != wanted; ++i) {
      host.press(ORV_ACTION_BACK);
      host.tick(0.05, 4);
    }
    return title() == wanted;
  }

  void visit(int depth) {
    std::string const here = title();
    if (!seen.insert(here).second) return;
    visited.push_back(std::string(depth * 2, ' ') + here);
    shake();
    if (depth == 2 || !backTo(here)) return;
    int const lines = std::min(orv_display_line_count(host.handle()), 14);
    for (int i = 0; i < lines; ++i) {
      orv_display_choose(host.handle(), i);
      host.tick(0.05, 4);
      std::string const loading = host.phrase("platform.table_loading");
      host.tickThroughLoading([&] { return title() != loading; });
      if (title() != here) visit(depth + 1);
      if (!backTo(here)) return;
    }
  }
};

TEST(OddSteps, EveryScreenAndGameTakesAnyStep) {
  TestHost host;
  host.start();
  host.press(ORV_ACTION_ACTIVATE);  // the welcome cut short
  host.tick(0.05, 4);
  Walk walk{host};
  walk.visit(0);
  std::string tree;
  for (auto const& line : walk.visited) tree += line + "\n";
  std::printf("%s", tree.c_str());
  EXPECT_EQ(host.log().find("orv_update failed"), std::string::npos) << host.log();
}

}  // namespace
