#include "typed_echo.h"

namespace orv::host {

namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code point that starts at `at` (a lead byte), 0 when it is cut short.
char32_t codePoint(std::string_view text, std::size_t at) {
  auto const byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char const lead = byte(at);
  int const length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) return 0;
  if (length == 1) return lead;
  char32_t value = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) value = (value << 6) | (byte(at + static_cast<std::size_t>(i)) & 0x3F);
  return value;
}

// A mark or joiner that belongs to the character before it: said with it.
bool joinsBefore(char32_t c) {
  return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
         c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF);
}

}  // namespace

std::string typedEcho(std::string_view before, std::string_view after, std::string_view space) {
  std::size_t start = 0;
  while (start < before.size() && start < after.size() && before[start] == after[start]) ++start;
  // Back to the start of the character the difference begins in.
  while (start > 0 && ((start < before.size() && continuation(before[start])) ||
                       (start < after.size() && continuation(after[start]))))
    --start;
  // A mark typed or removed alone is said with the letter it sits on.
  std::string_view const longer = after.size() > before.size() ? after : before;
  while (start > 0 && start < longer.size() && joinsBefore(codePoint(longer, start))) {
    --start;
    while (start > 0 && continuation(longer[start])) --start;
  }
  std::size_t end = 0;
  while (end < before.size() - start && end < after.size() - start &&
         before[before.size() - 1 - end] == after[after.size() - 1 - end])
    ++end;
  // The common end begins at a whole character too.
  while (end > 0 && (continuation(before[before.size() - end]) || continuation(after[after.size() - end]))) --end;
  std::string_view const came = after.substr(start, after.size() - start - end);
  std::string_view const went = before.substr(start, before.size() - start - end);
  // What came, unless the text got shorter: then what went.
  std::string_view const changed = after.size() < before.size() || came.empty() ? went : came;
  if (changed == " ") return std::string(space);
  return std::string(changed);
}

}  // namespace orv::host
