#pragma once
// Steps the play tests take through the window again and again: reaching the
// main menu, starting a game's local table, and reading what was said from
// the history.

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "desktop_session.h"

namespace orv::test {

// A registered game, reached from the main menu through the menus' lists.
struct GameRoad {
  char const* id;
  char const* category;
  char const* line;   // the game's line in its category
  char const* level;  // a level to choose first, or null
};
inline void PrintTo(GameRoad const& road, std::ostream* out) { *out << road.id; }

// The welcome screen goes on to the main menu with Enter (a gtest assertion
// fails when it does not).
void toMainMenu(DesktopSession& s);
// From the main menu to the game's local table, with `bots` bots added with B
// where the table has a start line, and the table started. False when a line
// was not found or the game's screen did not come.
bool startLocalTable(DesktopSession& s, GameRoad const& road, int bots = 3);

// The spoken lines since entry `from` of the history, without their times.
std::vector<std::string> saidSince(DesktopSession& s, std::size_t from);
std::size_t historySize(DesktopSession& s);
bool saidAnyOf(std::vector<std::string> const& said, std::vector<std::string> const& lines);

}  // namespace orv::test
