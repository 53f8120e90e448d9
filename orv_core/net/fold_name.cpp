#include "net/fold_name.h"

#include <cstdint>

namespace orv::net {

std::string foldName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  foldNameInto(name, out);
  return out;
}

void foldNameInto(std::string_view name, std::string& out) {
  out.clear();
  appendFoldedName(name, out);
}

void appendFoldedName(std::string_view name, std::string& out) {
  // Well-formed UTF-8 is its own shortest encoding, so a name folds to its
  // own length: written in place, byte by byte, with no call per character.
  std::size_t const start = out.size();
  out.resize(start + name.size());
  char* w = out.data() + start;
  std::size_t i = 0;
  std::size_t const n = name.size();
  auto const malformed = [&] { out.resize(start); };
  while (i < n) {
    auto const lead = static_cast<unsigned char>(name[i]);
    if (lead < 0x80) {
      *w++ = static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead + 0x20 : lead);
      ++i;
      continue;
    }
    std::uint32_t cp = 0;
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F;
      length = 2;
      minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F;
      length = 3;
      minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07;
      length = 4;
      minimum = 0x10000;
    } else {
      return malformed();
    }
    if (length > n - i) return malformed();
    for (std::size_t k = 1; k < length; ++k) {
      auto const next = static_cast<unsigned char>(name[i + k]);
      if ((next & 0xC0) != 0x80) return malformed();
      cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return malformed();
    for (std::size_t k = 0; k < length; ++k) *w++ = name[i + k];
    // U+00C0..U+00DE are C3 80..C3 9E; their small letters 0x20 further.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) w[-1] = static_cast<char>(w[-1] + 0x20);
    i += length;
  }
}

}  // namespace orv::net
