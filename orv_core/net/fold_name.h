#pragma once
// The one case fold of player names: two names are the same player when
// their folded forms are equal byte for byte. Only A-Z and the Latin-1
// capitals (U+00C0..U+00DE but U+00D7) are folded; malformed UTF-8 folds to
// the empty text. Pure; any thread.

#include <string>

namespace orv::net {

std::string foldName(std::string const& name);

}  // namespace orv::net
