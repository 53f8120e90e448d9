/*
 * Writes a table's options as JSON and reads them back under the same keys, forcing each number
 * into its range.
 */
#include "games/president/settings.h"

#include <limits>

#include "base/json.h"

namespace orv::president {

nlohmann::json Settings::save() const {
  return {{"trick", trick}, {"first", first}, {"revolution", revolution}, {"think_seconds", think_seconds}};
}

void Settings::load(nlohmann::json const& j) {
  trick = jsonInteger<std::int32_t>(j, "trick", 0, 0, 2);
  // Read in 64 bits, so 5000000000 still counts as above 0 and gives 1.
  first = jsonInteger<std::int64_t>(j, "first", 0) > 0 ? 1 : 0;
  revolution = jsonFlag(j, "revolution", false);
  think_seconds = jsonInteger<std::int32_t>(j, "think_seconds", 0, 0, std::numeric_limits<std::int32_t>::max());
}

}  // namespace orv::president
