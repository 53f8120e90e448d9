#pragma once
// What another player wrote, as the program says and prints it: bounded, so
// that one line from the server can never hold the voice for long. Whatever
// is cut is kept one character longer, so the cut is still told.

#include <cstddef>
#include <string>
#include <string_view>

#include "net/message_reader.h"

namespace orv {
struct Lang;
}

namespace orv::online {

// A registered name has at most 20 characters: anything longer is no name
// the server gave out, and is cut.
inline constexpr std::size_t kHeardNameLength = net::kNameLength;
// A chat line, a private line, a warning's or report's reason: about 17
// seconds at the 18 characters a second of the speech estimate, two long
// sentences.
inline constexpr std::size_t kHeardLineLength = net::kLineLength;

// The text when it has at most `limit` characters (code points); else its
// first characters, cut at a space near the limit where there is one, in
// "platform.text_cut", which says it was cut.
std::string heardText(Lang const& lang, std::string_view text, std::size_t limit);

inline std::string heardName(Lang const& lang, std::string_view name) {
  return heardText(lang, name, kHeardNameLength);
}
inline std::string heardLine(Lang const& lang, std::string_view text) {
  return heardText(lang, text, kHeardLineLength);
}

}  // namespace orv::online
