#include "typed_echo.h"

namespace orv::host {

namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string typedEcho(std::string_view before, std::string_view after, std::string_view space) {
  std::size_t start = 0;
  while (start < before.size() && start < after.size() && before[start] == after[start]) ++start;
  // Back to the start of the character the difference begins in.
  while (start > 0 && ((start < before.size() && continuation(before[start])) ||
                       (start < after.size() && continuation(after[start]))))
    --start;
  std::size_t end = 0;
  while (end < before.size() - start && end < after.size() - start &&
         before[before.size() - 1 - end] == after[after.size() - 1 - end])
    ++end;
  // The common end begins at a whole character too.
  while (end > 0 && (continuation(before[before.size() - end]) || continuation(after[after.size() - end]))) --end;
  std::string_view changed = after.substr(start, after.size() - start - end);
  if (changed.empty()) changed = before.substr(start, before.size() - start - end);
  if (changed == " ") return std::string(space);
  return std::string(changed);
}

}  // namespace orv::host
