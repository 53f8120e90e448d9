/*
 * Accepts a code by its length and plain a-to-z comparisons, whatever the locale.
 */
#include "base/language_code.h"

#include <algorithm>

namespace orv {

bool isValidLanguageCode(std::string_view code) {
  return code.size() >= 2 && code.size() <= 3 && std::ranges::all_of(code, [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace orv
