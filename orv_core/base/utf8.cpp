/*
 * Decodes, checks, repairs, counts and splits UTF-8 on top of one strict decoder, next, which the
 * loops call at a moving byte offset. A step takes at least one byte even when it is invalid, so
 * each loop ends and tries again at the byte after a bad one. Only the counting of graphemes needs
 * utf8proc.
 */
#include "base/utf8.h"

#include <utf8proc.h>

namespace orv::utf8 {

Step next(std::string_view text, std::size_t at) {
  auto const byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char const lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};

  std::size_t length = 0;
  char32_t value = 0;
  // The smallest value that needs this many bytes: C0 80 decodes to 0, below 0x80, and is refused
  // as overlong.
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    least = 0x10000;
  } else {
    return {};
  }
  // Checked before the loop, which would otherwise read past the end of a sequence cut short.
  if (text.size() - at < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char const b = byte(at + i);
    if ((b & 0xC0) != 0x80) return {};
    // C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
    value = (value << 6) | (b & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
  return {value, length, true};
}

bool valid(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    Step const s = next(text, at);
    if (!s.valid) return false;
    at += s.length;
  }
  return true;
}

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

std::string repaired(std::string_view text) {
  if (valid(text)) return std::string(text);
  std::string out;
  // A replaced byte grows from one to three, so 16 spare bytes cover eight of them.
  out.reserve(text.size() + 16);
  for (std::size_t at = 0; at < text.size();) {
    Step const s = next(text, at);
    if (s.valid)
      out.append(text, at, s.length);
    else
      out += "\xEF\xBF\xBD";
    at += s.length;
  }
  return out;
}

std::size_t graphemes(std::string_view text) {
  std::size_t count = 0;
  utf8proc_int32_t state = 0;
  utf8proc_int32_t before = -1;
  for (std::size_t at = 0; at < text.size();) {
    Step const s = next(text, at);
    at += s.length;
    if (!s.valid) {
      ++count;
      // A bad byte ends the cluster: the next code point counts as new, and utf8proc is never
      // handed the -1.
      before = -1;
      continue;
    }
    auto const c = static_cast<utf8proc_int32_t>(s.value);
    if (before < 0 || utf8proc_grapheme_break_stateful(before, c, &state)) ++count;
    // The state belongs to one unbroken run, so its first code point clears what an earlier run
    // left.
    if (before < 0) state = 0;
    before = c;
  }
  return count;
}

std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    Step const s = next(text, at);
    if (s.valid) out.emplace_back(text.substr(at, s.length));
    at += s.length;
  }
  return out;
}

}  // namespace orv::utf8
