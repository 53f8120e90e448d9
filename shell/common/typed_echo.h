#pragma once
// What an edit of a typed line is heard as where the program speaks
// itself: the characters that came (typed, pasted) or went (Backspace,
// Delete, a word's erase), found by comparing the text before and after,
// the same in both hosts. A lone space is said by its name. Never used for
// a password.

#include <string>
#include <string_view>

namespace orv::host {

// The text that `before` gained or lost to become `after` (UTF-8, cut at
// whole characters); empty when they are the same. `space` is said for a
// lone space.
std::string typedEcho(std::string_view before, std::string_view after, std::string_view space);

}  // namespace orv::host
