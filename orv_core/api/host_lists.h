#pragma once
// Reading the lists the host walks by index after asking for their count,
// and the host's C strings. Indexes come from the host: any int is safe.

#include <cstddef>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "base/valid_index.h"

namespace orv::api {

// Element i of `list`; null when i names none.
template <typename T>
T const* at(std::vector<T> const& list, int i) {
  return validIndex(i, list.size()) ? &list[static_cast<std::size_t>(i)] : nullptr;
}

// Line i as the host's C string, valid until the list is built again; ""
// when i names none.
inline char const* textAt(std::vector<std::string> const& lines, int i) {
  std::string const* line = at(lines, i);
  return line ? line->c_str() : "";
}

// The same for the text member `field` of element i.
template <typename T>
char const* textAt(std::vector<T> const& list, int i, std::string T::*field) {
  T const* item = at(list, i);
  return item ? (item->*field).c_str() : "";
}

// A C string of the host as text, the one repair every text the host passes
// in gets: each byte that starts no valid UTF-8 sequence becomes U+FFFD, so
// that what the core says, sends, saves and hands back is UTF-8. Null reads
// as empty. (Paths are no texts: they are taken as given.)
inline std::string textOf(char const* text) { return text ? utf8::repaired(text) : std::string(); }

}  // namespace orv::api
