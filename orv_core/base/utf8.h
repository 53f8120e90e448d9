#pragma once
// Walking UTF-8 text one code point at a time, strictly: a sequence that is
// cut short, overlong, a surrogate or beyond U+10FFFF is not a code point.
// Texts from outside (player names, keys sent by the server) are cut or
// judged per character with it, never per byte.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orv::utf8 {

struct Step {
  char32_t value = 0;
  std::size_t length = 1;  // bytes taken: the sequence, or 1 for a bad byte
  bool valid = false;
};

// The code point that starts at byte `at` (below text.size()).
Step next(std::string_view text, std::size_t at);

// Whether the whole text is code points, none cut short, overlong, a
// surrogate or beyond U+10FFFF.
bool valid(std::string_view text);

// Appends the code point `c` (a valid one) as UTF-8.
void append(std::string& out, char32_t c);

// The text with each byte that starts no valid sequence replaced by U+FFFD:
// valid UTF-8 whatever came in.
std::string repaired(std::string_view text);

// How many characters a reader hears: grapheme clusters (a family emoji
// of seven code points and 25 bytes is one), each byte that starts no valid
// sequence counted alone.
std::size_t graphemes(std::string_view text);

// The text's code points as separate texts, in order; bytes that start no
// valid sequence are left out.
std::vector<std::string> characters(std::string_view text);

}  // namespace orv::utf8
