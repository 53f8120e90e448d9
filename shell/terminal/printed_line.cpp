#include "printed_line.h"

#include <unistd.h>

#include <cerrno>

#include <utf8proc.h>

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

// Characters that are not text to a terminal: C0 and C1 controls, which
// command it (a NUL ends the line for many), format characters, among them
// the bidirectional overrides, embeddings, isolates and marks that turn the
// rest of a line around, and the line and paragraph separators. The two
// joiners stay: they only join or part the letters beside them, and Persian,
// the Indic scripts and emoji sequences need them.
bool notText(utf8proc_int32_t c) {
  if (c == 0x200c || c == 0x200d) return false;
  switch (utf8proc_category(c)) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    utf8proc_int32_t c = 0;
    auto const len = utf8proc_iterate(reinterpret_cast<utf8proc_uint8_t const*>(text.data()),
                                      static_cast<utf8proc_ssize_t>(text.size()), &c);
    if (len <= 0) {
      out += "\xef\xbf\xbd";
      text.remove_prefix(1);
      continue;
    }
    auto const n = static_cast<std::size_t>(len);
    if (notText(c))
      out += ' ';
    else
      out.append(text.substr(0, n));
    text.remove_prefix(n);
  }
  return out;
}

void printLine(std::string_view text) { writeAll(printable(text) + "\n"); }

void ringBell() { writeAll("\a"); }

}  // namespace orv::shell
