/*
 * Joins code points with one separator inside groups of four and another between groups.
 */
#include "lobby/spell_out.h"

#include <vector>

#include "base/utf8.h"

namespace orv {
namespace {

std::string joinByFour(std::string const& text, char const* inGroup, char const* betweenGroups) {
  std::vector<std::string> const chars = utf8::characters(text);
  std::string out;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    // Index 0 gets no separator; indexes 4 and 8 get the group's instead of the inner one.
    if (i > 0) out += i % 4 == 0 ? betweenGroups : inGroup;
    out += chars[i];
  }
  return out;
}

}  // namespace

std::string spellOut(std::string const& text) { return joinByFour(text, " ", ", "); }

std::string groupByFour(std::string const& text) { return joinByFour(text, "", "-"); }

}  // namespace orv
