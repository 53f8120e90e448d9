/*
 * Writes the tournament options to a JSON object and reads them back, bringing every value it
 * reads into range. The order inside load matters, because the stack is settled first and the
 * small blind may be derived from it.
 */
#include "games/poker/settings.h"

#include <algorithm>
#include <limits>

#include "base/json.h"

namespace orv::poker {

nlohmann::json Settings::save() const {
  return nlohmann::json{{"stack", stack}, {"small_blind", small_blind}, {"blind_minutes", blind_minutes},
                        {"limit", limit}, {"max_raises", max_raises},   {"think_seconds", think_seconds}};
}

void Settings::load(nlohmann::json const& given) {
  static nlohmann::json const empty = nlohmann::json::object();
  nlohmann::json const& j = given.is_object() ? given : empty;
  constexpr auto kMax32 = std::numeric_limits<std::int32_t>::max();
  stack = std::clamp<std::int64_t>(jsonNumber<std::int64_t>(j, "stack", stack), 1, 10'000'000);
  bool const current = jsonMember(j, "limit") != nullptr;
  // Without a "limit" member, a stack of 5000 gives 25, while a stack of 100 divides to 0 and is
  // raised to 1.
  std::int64_t const blindFallback = current ? small_blind : std::max<std::int64_t>(stack / 200, 1);
  std::int32_t const minutesFallback = current ? blind_minutes : 0;
  small_blind = std::clamp<std::int64_t>(jsonNumber<std::int64_t>(j, "small_blind", blindFallback), 1, 1'000'000);
  blind_minutes = std::max(jsonNumber<std::int32_t>(j, "blind_minutes", minutesFallback), 0);
  limit = std::clamp(jsonNumber<std::int32_t>(j, "limit", 0), 0, 9);
  max_raises = std::clamp(jsonNumber<std::int32_t>(j, "max_raises", 0), 0, 5);
  // The upper bound is the type's own maximum, so only negative values are changed.
  think_seconds = std::clamp(jsonNumber<std::int32_t>(j, "think_seconds", 0), 0, kMax32);
}

}  // namespace orv::poker
