#include "base/language_code.h"

#include <algorithm>

namespace orv {

bool isValidLanguageCode(std::string_view code) {
  auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  };
  return !code.empty() && code.size() <= 16 && std::ranges::all_of(code, allowed);
}

}  // namespace orv
