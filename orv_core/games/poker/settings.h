#pragma once
// The options of one poker tournament and their JSON form. Reading clamps
// every value into its range; nothing is ever refused.

#include <cstdint>
#include <nlohmann/json.hpp>

namespace orv::poker {

struct Settings {
  // Chips every player starts with.
  std::int64_t stack = 5000;
  // The first small blind; the big blind is twice it.
  std::int64_t small_blind = 25;
  // Minutes of play per blind level; 0: the blinds never rise.
  std::int32_t blind_minutes = 10;
  // 0 no limit, 1 fixed limit, 2 pot limit, 3 half pot, 4 to 9 a cap of the
  // highest bet plus 1.5, 2, 2.5, 3, 5 or 10 big blinds.
  std::int32_t limit = 0;
  // Raises allowed per street, 0 to 5; 0: no cap.
  std::int32_t max_raises = 0;
  // Seconds a person has for a decision; 0: no limit.
  std::int32_t think_seconds = 0;

  // The six members, each a JSON integer.
  nlohmann::json save() const;
  // Reads `j` over the current values. Settings that name no "limit" are of
  // an older kind: a missing small blind is then half a percent of the stack
  // and missing blind minutes are 0. Anything but an object reads as {}.
  void load(nlohmann::json const& j);

  friend bool operator==(Settings const&, Settings const&) = default;
};

}  // namespace orv::poker
