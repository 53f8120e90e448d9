#pragma once
// The options of one hangman game: errors allowed per word, level, words per
// game, word-list language, and for online tables the mode of play and two
// time limits. Its loader is the one place where values are brought back
// into range.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace orv::hangman {

enum Mode : std::int32_t { TableTurns = 0, TableRace = 1, EachTimer = 2, EachRace = 3, Chosen = 4 };

// "table_turns", "table_race", "each_timer", "each_race", "chosen"; the
// first for a number outside 0..4.
char const* modeName(std::int32_t mode);

struct Settings {
  std::int32_t errors = 6;    // 4..10
  std::int32_t level = 1;     // 1..5
  std::int32_t words = 5;     // 1, 5, 10 or 20
  std::string language;       // "fr", "en" or empty (the interface's)
  std::int32_t mode = TableTurns;
  std::int32_t think_seconds = 0;   // 0..120, 0 without limit
  std::int32_t round_seconds = 120; // 30..600

  nlohmann::json save() const;
  // Reads the members of `j` over the current values, clamping each; a
  // missing or null member keeps its value. False, with nothing changed,
  // when `j` is not an object or a member has the wrong kind.
  bool load(nlohmann::json const& j);
};

}  // namespace orv::hangman
