#pragma once
// One word in play: the word, which positions are shown, the letters tried,
// the errors against the errors allowed, and whether it is won. It applies
// the three moves (a letter, a whole-word guess, a hint) and reports their
// outcome; the game turns outcomes into events. Letters are compared only
// through foldLetter.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orv::hangman {

struct Board {
  enum Result : int { Good = 0, Bad = 1, Repeat = 2, NoLetter = 3, Closed = 4 };

  std::u32string word;       // normalised
  std::vector<bool> shown;   // one flag per position of word
  std::u32string tried;      // base letters in the order tried, each once
  std::int32_t errors = 0;
  std::int32_t allowed = 6;  // 4..10
  std::int32_t level = 1;    // 1..5
  std::int32_t guessed_hidden = 0;  // positions still hidden when a right guess ended the word
  bool won = false;

  // Won, or hanged (errors at least allowed).
  bool closed() const;
  // allowed - errors, never below 0.
  std::int32_t errorsLeft() const;
  std::size_t hidden() const;
  // Some hidden position holds a letter.
  bool letterHidden() const;
  // Some position folds to `letter` (already folded, a to z).
  bool good(char32_t letter) const;
  // Uncovers every hidden position folding to `letter`; won once nothing is
  // hidden.
  void reveal(char32_t letter, int* count);
  // Plays one letter; count receives the positions uncovered.
  int letter(char32_t c, int* count);
  // A whole-word guess; true when right. (Named guess: `word` is the word.)
  bool guess(std::string const& text);
  // Uncovers one random hidden letter for one error. Refused (false) when
  // the word is won, fewer than two errors are left, or no hidden position
  // holds a letter: a hint never hangs the player and never draws a
  // character that is no letter.
  bool hint(std::mt19937& rng, char32_t* letter);

  nlohmann::json save() const;
  // False, with nothing changed, when `j` is not an object or a member has
  // the wrong kind. Missing or null members take their defaults.
  bool load(nlohmann::json const& j);
};

}  // namespace orv::hangman
