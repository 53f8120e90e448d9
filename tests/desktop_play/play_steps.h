#pragma once
// Steps the play tests take through the window again and again: reaching the
// main menu, starting a game's local table, and reading what was said from
// the history.

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <regex>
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
// Pumps until `opened` holds, also while a started table still says
// "Loading…": its sounds are decoded in real time.
bool pumpThroughLoading(DesktopSession& s, std::function<bool()> const& opened);

// The spoken lines since entry `from` of the history, without their times.
std::vector<std::string> saidSince(DesktopSession& s, std::size_t from);
std::size_t historySize(DesktopSession& s);
bool saidAnyOf(std::vector<std::string> const& said, std::vector<std::string> const& lines);

// A text as a regular expression that matches exactly it.
std::string literalPattern(std::string const& text);
// A phrase with its fields ({name}, {n:card|cards}) open to any text, so that
// a line said with names and numbers is recognised.
std::regex phrasePattern(std::string const& phrase, std::regex::flag_type flags = std::regex::ECMAScript);
// The first line said that matches one of the patterns.
std::optional<std::string> firstMatch(std::vector<std::string> const& said, std::vector<std::regex> const& any);

// Pumps until `done` holds, looking ten times a core second (reading the
// history each tick would cost more than the play), at most for the core
// seconds left in `budget`, which it spends.
bool pumpWithin(DesktopSession& s, std::function<bool()> const& done, double& budget);

}  // namespace orv::test
