#include "printed_line.h"

#include <unistd.h>

#include <cerrno>

namespace orv::shell {

namespace {

void writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t const n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to print: the text is still spoken
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Length of the well-formed UTF-8 character at the start of s, 0 if broken.
std::size_t utf8Length(std::string_view s) {
  auto const b = static_cast<unsigned char>(s[0]);
  std::size_t const len = b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xf0 && b <= 0xf4 ? 4 : 0;
  if (len == 0 || len > s.size()) return 0;
  for (std::size_t i = 1; i < len; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xc0) != 0x80) return 0;
  return len;
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    auto const b = static_cast<unsigned char>(text[0]);
    if (b < 0x80) {
      out += b < 0x20 || b == 0x7f ? ' ' : static_cast<char>(b);
      text.remove_prefix(1);
      continue;
    }
    std::size_t const len = utf8Length(text);
    if (len == 0) {
      out += "\xef\xbf\xbd";
      text.remove_prefix(1);
      continue;
    }
    // U+0080 to U+009F are controls too (C1), written as C2 80 to C2 9F.
    bool const c1 = b == 0xc2 && static_cast<unsigned char>(text[1]) < 0xa0;
    if (c1)
      out += ' ';
    else
      out.append(text.substr(0, len));
    text.remove_prefix(len);
  }
  return out;
}

void printLine(std::string_view text) { writeAll(printable(text) + "\n"); }

void ringBell() { writeAll("\a"); }

}  // namespace orv::shell
