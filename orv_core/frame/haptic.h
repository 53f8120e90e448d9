#pragma once
// A kind of haptic feedback. Games hand it to Context::vibrate and the host
// receives the same number: what each kind feels like is the host's choice.

#include <cstdint>

namespace orv {

using Haptic = std::int32_t;

}  // namespace orv
