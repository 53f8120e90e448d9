#include "lobby/heard_text.h"

#include "base/lang.h"

namespace orv::online {
namespace {

bool continues(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// A cut this close to the limit keeps the last word whole.
constexpr std::size_t kWordRoom = 30;

}  // namespace

std::string heardText(Lang const& lang, std::string_view text, std::size_t limit) {
  // The byte where character `limit` begins, if there is one.
  std::size_t count = 0;
  std::size_t end = 0;
  for (; end < text.size(); ++end) {
    if (continues(text[end])) continue;
    if (count == limit) break;
    ++count;
  }
  if (end == text.size()) return std::string(text);
  std::string_view kept = text.substr(0, end);
  std::size_t const space = kept.rfind(' ');
  std::size_t room = 0;
  for (std::size_t i = space == std::string_view::npos ? 0 : space; i < kept.size(); ++i)
    room += continues(kept[i]) ? 0 : 1;
  if (space != std::string_view::npos && space > 0 && room <= kWordRoom) kept = kept.substr(0, space);
  return lang.format("platform.text_cut", {Arg("text", std::string(kept))});
}

}  // namespace orv::online
