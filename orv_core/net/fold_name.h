#pragma once
// The one case fold of player names: two names are the same player when
// their folded forms are equal byte for byte. Only A-Z and the Latin-1
// capitals (U+00C0..U+00DE but U+00D7) are folded; malformed UTF-8 folds to
// the empty text. Pure; any thread.

#include <string>
#include <string_view>

namespace orv::net {

std::string foldName(std::string_view name);
// The same into `out`, reusing its memory: no allocation once `out` has
// room for the name (voice chat folds on its network thread).
void foldNameInto(std::string_view name, std::string& out);
// The folded name appended to `out` (nothing for a malformed name): many
// names folded into one buffer cost one allocation, not one each.
void appendFoldedName(std::string_view name, std::string& out);

}  // namespace orv::net
