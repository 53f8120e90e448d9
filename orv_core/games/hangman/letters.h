#pragma once
// What a letter is in hangman and how text becomes comparable. Words and
// typed text are UTF-8 at every interface and code points inside the engine;
// letters are compared only after folding onto a to z, so accents and case
// never decide whether a letter or a word is right. Pure functions, no state.

#include <array>
#include <cstdint>
#include <string>

namespace orv::hangman {

// One accented lower-case letter: its base a to z and the combining mark
// that, following the base, makes it.
struct FoldEntry {
  std::uint32_t letter;
  std::uint32_t base;
  std::uint32_t accent;
};

// The 27 accented letters of U+00E0..U+00FF, in code-point order (without
// æ, ð, ÷, ø and þ, which are no letters).
extern std::array<FoldEntry, 27> const foldTable;

// UTF-8 to code points; a cut sequence ends the text, stray bytes are skipped.
std::u32string decode(std::string const& text);
// Code points to UTF-8 (0 gives one zero byte).
std::string encode(char32_t c);
std::string encode(std::u32string const& s);

// Lower case, accents composed onto their base, outer blanks trimmed.
std::u32string normalise(std::string const& text);
// The base letter a to z, 0 for anything that is no letter.
char32_t foldLetter(char32_t c);
// The combining accent of an accented letter, 0 otherwise.
char32_t accentOf(char32_t c);
// foldLetter of every code point; keeps the length.
std::u32string fold(std::u32string const& s);

}  // namespace orv::hangman
