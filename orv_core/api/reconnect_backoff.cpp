/*
 * Computes each wait from the number of calls since the last reset.
 */
#include "api/reconnect_backoff.h"

#include <algorithm>
#include <cmath>

namespace orv {

ReconnectBackoff::ReconnectBackoff() : random_(std::random_device{}()) {}

double ReconnectBackoff::next() {
  double const base = std::min(kLongestWait, kFirstWait * std::pow(2.0, std::min<std::uint32_t>(tries_, 16)));
  ++tries_;
  // Applied after the cap, so 30 becomes anything from 24 to 36.
  std::uniform_real_distribution<double> jitter(0.8, 1.2);
  return base * jitter(random_);
}

}  // namespace orv
