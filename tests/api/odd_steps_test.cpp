// Any time step a host can pass, in every screen and game: a step that is no
// number, infinite, huge, negative or zero moves nothing it should not, and
// no clock becomes a number no count can hold (the sanitized builds watch
// every conversion). The screens are found by walking the menus through the
// host interface, as a player would.

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>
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
// Reports first: a key that ends the game (poker's stop) comes later.
int const kGameKeys[] = {ORV_ACTION_KEY_L, ORV_ACTION_UP, ORV_ACTION_DOWN, ORV_ACTION_LEFT, ORV_ACTION_RIGHT, 18, 19, 20,
                         21, 29, 31, 33, 36, 37, 38, 39, 40, 41, 42, 43, 44, 64, 65, 66, 67, 70, 71, 72, 73, 74, 75,
                         77};

// Walks the screens depth first. Leaving a screen does not always lead back
// to the one that opened it (a game's table goes back to the game menu), so
// each screen is reached again from the main menu by the lines chosen.
struct Walk {
  TestHost& host;
  std::set<std::string> seen;  // the screens already shaken, by title and lines
  std::vector<std::string> visited;

  std::string signature() const {
    auto const shown = host.display();
    std::string screen = shown.title;  // one title names many lists ("Choose a game")
    for (auto const& line : shown.lines) screen += "\n" + line;
    return screen;
  }

  // Every odd step, each followed by real time; in a game, with every key
  // held through them, and the game's reports of its clocks.
  void shake(bool keys) {
    orv_handle* h = host.handle();
    if (keys) host.tick(0.1, 40);  // a game past its opening words, in play
    for (double step : kOddSteps) {
      orv_update(h, step);
      orv_update_speech(h, step);
      orv_update_connection(h, step);
      host.tick(0.05, 2);
    }
    if (!keys) return;
    for (int key : kGameKeys) {
      host.down(key);
      for (double step : kOddSteps) orv_update(h, step);
      host.up(key);
      host.tick(0.05);
    }
  }

  void settle() {
    host.tick(0.05, 4);
    std::string const loading = host.phrase("platform.table_loading");
    host.tickThroughLoading([&] { return host.display().title != loading; });
  }

  // Back to the main menu: out of a game by its pause menu's quit line and
  // the question that may follow.
  bool home() {
    std::string const menu = host.phrase("platform.main_menu");
    for (int i = 0; i < 16; ++i) {
      std::string const title = host.display().title;
      if (title == menu) return true;
      if (title == host.phrase("platform.quit_confirm")) {
        (void)host.choose(host.phrase("platform.no"));
      } else if (!host.choose(host.phrase("platform.quit_game")) && !host.choose(host.phrase("platform.yes"))) {
        host.press(ORV_ACTION_BACK);
      }
      settle();
    }
    return false;
  }

  bool reach(std::vector<int> const& path) {
    if (!home()) return false;
    for (int line : path) {
      orv_display_choose(host.handle(), line);
      settle();
    }
    return true;
  }

  void visit(std::vector<int> const& path, std::string const& parent) {
    std::string const here = signature();
    if (here == parent || !seen.insert(here).second) return;
    int const lines = orv_display_line_count(host.handle());
    visited.push_back(std::string(path.size() * 2, ' ') + host.display().title);
    // What shows no lines, or sits deep in the menus, is played with keys.
    shake(lines == 0 || path.size() >= 4);
    if (path.size() == 6) return;
    for (int i = 0; i < std::min(lines, 14); ++i) {
      std::vector<int> next = path;
      next.push_back(i);
      if (!reach(path) || signature() != here) continue;
      // A table of one starts no game: bots join first (a menu ignores it).
      for (int bot = 0; bot < 2; ++bot) host.press(ORV_ACTION_ADD_BOT);
      host.tick(0.05);
      orv_display_choose(host.handle(), i);
      settle();
      visit(next, here);
    }
  }
};

TEST(OddSteps, EveryScreenAndGameTakesAnyStep) {
  TestHost host;
  host.start();
  host.press(ORV_ACTION_ACTIVATE);  // the welcome cut short
  host.tick(0.05, 4);
  Walk walk{host};
  walk.visit({}, "");
  std::string tree;
  for (auto const& line : walk.visited) tree += line + "\n";
  for (char const* game : {"archery", "hen_sprint", "president", "blackjack", "poker", "hangman"}) {
    std::string const name = host.phrase((std::string(game) + ".name").c_str());
    bool const played = std::any_of(walk.visited.begin(), walk.visited.end(),
                                    [&](std::string const& title) { return title.ends_with("  " + name); });
    EXPECT_TRUE(played) << name << " was not reached:\n" << tree;
  }
  std::istringstream log(host.log());
  for (std::string line; std::getline(log, line);)
    EXPECT_FALSE(line.find("api: orv_") != std::string::npos && line.find(" failed") != std::string::npos) << line;
}

}  // namespace
