#pragma once
// Codes and keys as the player hears and reads them: character by character,
// in groups of four.

#include <string>

namespace orv {

// The characters separated by a space, and by a comma and a space before
// the 5th, 9th, ... character ("ABCDE" -> "A B C D, E"). Code points, never
// bytes; bytes that are no valid UTF-8 are left out.
std::string spellOut(std::string const& text);

// The text with a hyphen before the 5th, 9th, ... character
// ("ABCDEFGHI" -> "ABCD-EFGH-I"), by code point likewise.
std::string groupByFour(std::string const& text);

}  // namespace orv
