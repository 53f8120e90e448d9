/*
 * Runs a series of words from start to the closing average. nextWord puts a word on the board, the
 * moves act on that board and record their outcome, and afterMove adds the win or the hanging as a
 * further event. Points and words won change there, the word count in nextWord. The caller has to
 * call nextWord again after each word, and once more after the last, since that extra call is what
 * records the end.
 */
#include "games/hangman/game.h"

#include <algorithm>
#include <cmath>

#include "base/json.h"
#include "games/hangman/letters.h"

namespace orv::hangman {

std::int64_t wordPoints(Board const& board) {
  std::int32_t const left = board.errorsLeft();
  double const share = board.allowed > 0 ? 30.0 * left / board.allowed : 0.0;
  // Level 2, 3 positions hidden at the guess and 6 of 8 errors left give 20 + 9 + 22.5 rounded to
  // 23, so 52.
  return 10LL * board.level + 3LL * board.guessed_hidden + std::lround(share);
}

void Game::start(Settings const& s) {
  settings = s;
  // The board is left without a word; nextWord must follow before a move makes sense.
  board = Board{};
  word_number = 0;
  points = 0;
  words_won = 0;
  used.clear();
  finished = false;
  events.clear();
  events.push_back({{"t", "game_start"}, {"words", settings.words}, {"level", settings.level},
                    {"errors", settings.errors}});
}

bool Game::nextWord(Words const& words, std::mt19937& rng) {
  // Nothing here tests whether the current word is closed: a call in the middle of a word replaces
  // it unscored, so callers must wait for the win or the hanging.
  if (word_number >= settings.words) {
    if (finished) return false;
    finished = true;
    // Adding half the divisor rounds to the nearest whole: 101 points over 3 words give 102 / 3 =
    // 34, where plain division would give 33.
    std::int64_t const average = word_number >= 1 ? (points + word_number / 2) / word_number : 0;
    events.push_back({{"t", "game_end"}, {"points", points}, {"won", words_won}, {"words", word_number},
                      {"average", average}});
    return false;
  }
  std::string const w = words.pick(settings.level, rng, used);
  // Tested before any counter changes, so a failed draw leaves the word number and the old board
  // in place.
  if (w.empty()) return false;
  // Stored as drawn, before normalise, because the same set is handed to pick on the next draw.
  used.insert(w);
  ++word_number;
  board = Board{};
  board.word = normalise(w);
  board.shown.assign(board.word.size(), false);
  // word_start reports this bounded number, while game_start reports the setting as given: 12
  // becomes 10 here.
  board.allowed = std::clamp(settings.errors, 4, 10);
  board.level = std::clamp(settings.level, 1, 5);
  events.push_back({{"t", "word_start"}, {"n", word_number}, {"of", settings.words},
                    {"length", static_cast<std::uint64_t>(board.word.size())}, {"errors", board.allowed}});
  return true;
}

void Game::letter(std::string const& text) {
  std::u32string const n = normalise(text);
  if (n.size() != 1 || foldLetter(n[0]) == 0) {
    events.push_back({{"t", "not_a_letter"}});
    return;
  }
  char32_t const f = foldLetter(n[0]);
  int count = 0;
  int const result = board.letter(f, &count);
  std::string const name = encode(f);
  switch (result) {
    case Board::Closed:
      return;
    case Board::Repeat:
      events.push_back({{"t", "repeat"}, {"letter", name}});
      return;
    case Board::Bad:
      events.push_back({{"t", "bad"}, {"letter", name}, {"errors", board.errors}, {"errors_left", board.errorsLeft()}});
      afterMove();
      return;
    default: {
      // The letter as the word writes it when every occurrence agrees (é in
      // été), else the plain base letter (e in élève).
      std::string written;
      for (char32_t c : board.word) {
        if (foldLetter(c) != f) continue;
        std::string const here = encode(c);
        // For élève, é is taken first, è differs and turns it into e, and the last e agrees. Once
        // it is the base letter it stays so.
        written = (written.empty() || written == here) ? here : name;
      }
      events.push_back({{"t", "good"}, {"letter", name}, {"written", written}, {"count", count},
                        {"errors_left", board.errorsLeft()}});
      afterMove();
    }
  }
}

void Game::word(std::string const& text) {
  if (board.closed()) return;
  bool const right = board.guess(text);
  // Recorded before afterMove, so that the answer to the guess comes ahead of the won or hanged
  // event.
  events.push_back({{"t", "guess"}, {"word", encode(normalise(text))}, {"right", right}, {"errors", board.errors},
                    {"errors_left", board.errorsLeft()}});
  afterMove();
}

void Game::hint(std::mt19937& rng) {
  char32_t f = 0;
  if (!board.hint(rng, &f)) {
    nlohmann::json e{{"t", "hint_refused"}, {"errors_left", board.errorsLeft()}};
    // Only characters that are no letters are left hidden: nothing to hint.
    if (!board.won && board.hidden() > 0 && !board.letterHidden()) e["found"] = true;
    events.push_back(std::move(e));
    return;
  }
  int count = 0;
  // The board does not report how many positions a hint uncovered. Counting the whole word gives
  // it, because all places of a letter are uncovered together.
  for (char32_t c : board.word)
    if (foldLetter(c) == f) ++count;
  events.push_back({{"t", "hint"}, {"letter", encode(f)}, {"count", count}, {"errors", board.errors},
                    {"errors_left", board.errorsLeft()}});
  afterMove();
}

// Must run once per move that changed the board: a second call on a won word would add its points
// again. Repeats and refused hints therefore return before it.
void Game::afterMove() {
  if (board.won) {
    std::int64_t const gained = wordPoints(board);
    points += gained;
    ++words_won;
    events.push_back({{"t", "won"}, {"word", encode(board.word)}, {"points", gained}, {"total", points}});
  } else if (board.errors >= board.allowed) {
    events.push_back({{"t", "hanged"}, {"word", encode(board.word)}, {"total", points}});
  }
}

nlohmann::json Game::save() const {
  nlohmann::json list = nlohmann::json::array();
  for (auto const& w : used) list.push_back(w);
  return {{"settings", settings.save()}, {"board", board.save()}, {"word_number", word_number},
          {"points", points},           {"words_won", words_won}, {"used", list},
          {"finished", finished}};
}

bool Game::load(nlohmann::json const& j) {
  if (!j.is_object()) return false;
  auto const* s = jsonMember(j, "settings");
  auto const* b = jsonMember(j, "board");
  auto const* u = jsonMember(j, "used");
  auto const* f = jsonMember(j, "finished");
  if (u && !u->is_null() && !u->is_array()) return false;
  if (f && !f->is_null() && !f->is_boolean()) return false;
  for (char const* key : {"word_number", "points", "words_won"}) {
    auto const* v = jsonMember(j, key);
    if (v && !v->is_null() && !v->is_number()) return false;
  }
  // Stands in for a missing or null part. Settings and board are loaded into locals first, so that
  // a failure in either leaves the running game untouched.
  nlohmann::json const empty = nlohmann::json::object();
  Settings loadedSettings;
  Board loadedBoard;
  if (!loadedSettings.load(s && !s->is_null() ? *s : empty)) return false;
  if (!loadedBoard.load(b && !b->is_null() ? *b : empty)) return false;

  settings = loadedSettings;
  board = loadedBoard;
  word_number = jsonNumber<std::int32_t>(j, "word_number", 0);
  points = jsonNumber<std::int64_t>(j, "points", 0);
  words_won = jsonNumber<std::int32_t>(j, "words_won", 0);
  used.clear();
  if (u && u->is_array())
    for (auto const& w : *u)
      if (w.is_string()) used.insert(w.get<std::string>());
  finished = jsonFlag(j, "finished", false);
  // Events still waiting belong to the replaced game and must not be told about the loaded one.
  events.clear();
  return true;
}

}  // namespace orv::hangman
