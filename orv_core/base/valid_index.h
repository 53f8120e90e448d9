#pragma once
// Whether an index that came from outside (the host, a saved file) names an
// element of a list of `count`.

#include <cstddef>

namespace orv {

constexpr bool validIndex(int i, std::size_t count) { return i >= 0 && static_cast<std::size_t>(i) < count; }

}  // namespace orv
