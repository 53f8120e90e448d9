#pragma once
// How a letter is spoken: its base letter's name, with the accent named after
// it; a character that is no letter is spoken as itself.

#include <string>

namespace orv {

struct Context;

std::string hangmanLetterName(Context& ctx, char32_t c);

}  // namespace orv
