/*
 * Keeps the state of one word and applies letters, whole-word guesses and hints to it. Each move
 * first checks that the word is still open, then either uncovers positions or adds an error.
 * Letters and hints both uncover through reveal, which also decides the win, while a right guess
 * shows everything at once. The flags in shown run parallel to word, and a position without a flag
 * counts as hidden.
 */
#include "games/hangman/board.h"

#include <algorithm>

#include "base/json.h"
#include "games/hangman/letters.h"

namespace orv::hangman {

bool Board::closed() const { return won || errors >= allowed; }

// load does not bound errors, so a stored 8 against 6 allowed gives 0 here, not -2.
std::int32_t Board::errorsLeft() const { return std::max(0, allowed - errors); }

std::size_t Board::hidden() const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (i >= shown.size() || !shown[i]) ++n;
  return n;
}

bool Board::letterHidden() const {
  for (std::size_t i = 0; i < word.size(); ++i)
    if ((i >= shown.size() || !shown[i]) && foldLetter(word[i]) != 0) return true;
  return false;
}

bool Board::good(char32_t letter) const {
  // 0 is the fold of any character that is no letter, so it must not match those.
  if (letter == 0) return false;
  return std::any_of(word.begin(), word.end(), [letter](char32_t c) { return foldLetter(c) == letter; });
}

void Board::reveal(char32_t letter, int* count) {
  shown.resize(word.size(), false);
  int n = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (!shown[i] && foldLetter(word[i]) == letter) {
      shown[i] = true;
      ++n;
    }
  }
  if (count) *count = n;
  // Characters that are no letters count too: while one stays hidden, finding every letter does
  // not win, and a whole-word guess is needed.
  if (hidden() == 0) won = true;
}

int Board::letter(char32_t c, int* count) {
  if (count) *count = 0;
  if (closed()) return Closed;
  char32_t const f = foldLetter(c);
  if (f == 0) return NoLetter;
  // The folded letter is compared, so é after e is a repeat. Closed, NoLetter and Repeat cost no
  // error.
  if (tried.find(f) != std::u32string::npos) return Repeat;
  tried.push_back(f);
  if (good(f)) {
    reveal(f, count);
    return Good;
  }
  ++errors;
  return Bad;
}

bool Board::guess(std::string const& text) {
  if (closed()) return false;
  if (fold(normalise(text)) != fold(word)) {
    ++errors;
    return false;
  }
  // Must be counted before the next line shows everything, or it would be 0.
  guessed_hidden = static_cast<std::int32_t>(hidden());
  shown.assign(word.size(), true);
  won = true;
  return true;
}

bool Board::hint(std::mt19937& rng, char32_t* letter) {
  // With 6 allowed, a hint at 4 errors leaves one; at 5 it is refused.
  if (won || allowed - errors < 2) return false;
  shown.resize(word.size(), false);
  std::u32string candidates;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char32_t const f = foldLetter(word[i]);
    // Each letter enters once, so one occurring three times is no likelier to be drawn.
    if (!shown[i] && f != 0 && candidates.find(f) == std::u32string::npos) candidates.push_back(f);
  }
  if (candidates.empty()) return false;
  std::uniform_int_distribution<std::size_t> draw(0, candidates.size() - 1);
  char32_t const f = candidates[draw(rng)];
  tried.push_back(f);
  ++errors;
  reveal(f, nullptr);
  if (letter) *letter = f;
  return true;
}

nlohmann::json Board::save() const {
  nlohmann::json flags = nlohmann::json::array();
  for (std::size_t i = 0; i < word.size(); ++i) flags.push_back(i < shown.size() && shown[i]);
  return {{"word", encode(word)},     {"shown", flags},   {"tried", encode(tried)},
          {"errors", errors},         {"allowed", allowed}, {"level", level},
          {"guessed_hidden", guessed_hidden}, {"won", won}};
}

bool Board::load(nlohmann::json const& j) {
  // Every kind is checked before the first assignment, so a refusal leaves the board as it was.
  if (!j.is_object()) return false;
  auto fits = [&j](char const* key, bool (nlohmann::json::*kind)() const noexcept) {
    auto const* v = jsonMember(j, key);
    return !v || v->is_null() || ((*v).*kind)();
  };
  if (!fits("word", &nlohmann::json::is_string) || !fits("tried", &nlohmann::json::is_string) ||
      !fits("shown", &nlohmann::json::is_array) || !fits("won", &nlohmann::json::is_boolean))
    return false;
  for (char const* key : {"errors", "allowed", "level", "guessed_hidden"})
    if (!fits(key, &nlohmann::json::is_number)) return false;

  word = normalise(jsonText(j, "word"));
  shown.assign(word.size(), false);
  if (auto const* flags = jsonMember(j, "shown"); flags && flags->is_array()) {
    // A short list leaves the remaining positions hidden; surplus flags are ignored.
    std::size_t const n = std::min(word.size(), flags->size());
    for (std::size_t i = 0; i < n; ++i) shown[i] = (*flags)[i].is_boolean() && (*flags)[i].get<bool>();
  }
  tried = decode(jsonText(j, "tried"));
  errors = jsonNumber<std::int32_t>(j, "errors", 0);
  allowed = std::clamp(jsonNumber<std::int32_t>(j, "allowed", 6), 4, 10);
  level = std::clamp(jsonNumber<std::int32_t>(j, "level", 1), 1, 5);
  guessed_hidden = jsonNumber<std::int32_t>(j, "guessed_hidden", 0);
  won = jsonFlag(j, "won", false);
  return true;
}

}  // namespace orv::hangman
