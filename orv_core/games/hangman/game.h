#pragma once
// The rules engine of one local hangman game: a series of words drawn from
// the word lists, each played on a board, scored, and summed up at the end.
// A plain value: every operation changes the state and records what changed
// as a JSON event {"t": type, ...} at the back of `events`, which the table
// drains and narrates. No timers, sounds or texts of its own.

#include <cstdint>
#include <deque>
#include <random>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "games/hangman/board.h"
#include "games/hangman/settings.h"
#include "games/hangman/words.h"

namespace orv::hangman {

struct Game {
  Settings settings;
  Board board;               // the word in play, or the last one played
  std::int32_t word_number = 0;  // words drawn so far
  std::int64_t points = 0;
  std::int32_t words_won = 0;
  std::set<std::string> used;    // list entries drawn in this game, as listed
  bool finished = false;         // "game_end" has been recorded
  std::deque<nlohmann::json> events;  // not yet taken by the table, oldest first

  // Begins a new game; records "game_start".
  void start(Settings const& s);
  // The next word on the board ("word_start"). False when the game is over
  // (the first such call records "game_end") or the level has no word (no
  // event: tell it apart by `finished`).
  bool nextWord(Words const& words, std::mt19937& rng);
  // Typed text played as a letter.
  void letter(std::string const& text);
  // A guess of the whole word.
  void word(std::string const& text);
  void hint(std::mt19937& rng);
  // Scores or hangs after a move; called by the moves only.
  void afterMove();

  // The snapshot; "used" in ascending byte order, without the events.
  nlohmann::json save() const;
  // False, with nothing changed, when `j` or one of its parts is malformed.
  bool load(nlohmann::json const& j);
};

// Points of a won word: 10 per level, 3 per position still hidden at a right
// guess, and up to 30 for the errors left (halves rounded away from zero).
std::int64_t wordPoints(Board const& board);

}  // namespace orv::hangman
