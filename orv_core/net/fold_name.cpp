#include "net/fold_name.h"

#include <cstdint>

#include "base/utf8.h"

namespace orv::net {

std::string foldName(std::string const& name) {
  std::string out;
  out.reserve(name.size());
  foldNameInto(name, out);
  return out;
}

void foldNameInto(std::string_view name, std::string& out) {
  out.clear();
  std::size_t i = 0;
  std::size_t const n = name.size();
  while (i < n) {
    auto const lead = static_cast<unsigned char>(name[i]);
    std::uint32_t cp = 0;
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
      cp = lead;
      length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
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
      out.clear();
      return;
    }
    if (length > n - i) {
      out.clear();
      return;
    }
    for (std::size_t k = 1; k < length; ++k) {
      auto const next = static_cast<unsigned char>(name[i + k]);
      if ((next & 0xC0) != 0x80) {
        out.clear();
        return;
      }
      cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.clear();
      return;
    }
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) cp += 0x20;
    utf8::append(out, static_cast<char32_t>(cp));
    i += length;
  }
}

}  // namespace orv::net
