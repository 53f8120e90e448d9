/*
 * Works byte by byte and keeps no state; the letter tests name exact byte ranges, so UTF-8
 * sequences come out whole.
 */
#include "base/text.h"

namespace orv {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  std::size_t const first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  // For " ab " first is 1 and the last match is 2, so 2 - 1 + 1 = 2 bytes remain.
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string sentenceStart(std::string_view text) {
  std::string out(text);
  if (out.empty()) return out;
  auto const first = static_cast<unsigned char>(out[0]);
  if (first >= 'a' && first <= 'z') {
    out[0] = static_cast<char>(first - 'a' + 'A');
  } else if (first == 0xC3 && out.size() >= 2) {
    // U+00E0..U+00FE but U+00F7 (the division sign): the capital is 0x20 lower.
    auto const second = static_cast<unsigned char>(out[1]);
    // C3 A9 (é) becomes C3 89 (É); C3 BF (ÿ) stays, as its capital lies outside Latin-1.
    if (second >= 0xA0 && second <= 0xBE && second != 0xB7) out[1] = static_cast<char>(second - 0x20);
  }
  return out;
}

}  // namespace orv
