#include "frame/latency_measure.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace orv::latency {

namespace {

constexpr double kWindow = 0.3;
// Times are sums of frame lengths, so values meant to be equal (a press
// exactly at the window's edge, exactly between two beats) differ in the
// last bits; a nanosecond is far below any timing that matters here.
constexpr double kSlack = 1e-9;

// The middle value, or the mean of the two middle ones; sorts `values`.
double median(std::vector<double>& values) {
  std::sort(values.begin(), values.end());
  std::size_t const half = values.size() / 2;
  if (values.size() % 2 == 1) return values[half];
  return (values[half - 1] + values[half]) / 2;
}

}  // namespace

Result measure(std::vector<double> const& beats, std::vector<double> const& presses) {
  std::vector<std::optional<double>> slots(beats.size());
  for (double const press : presses) {
    std::optional<std::size_t> nearest;
    double best = 0;
    for (std::size_t i = 0; i < beats.size(); ++i) {
      double const distance = std::fabs(press - beats[i]);
      bool const tie = nearest && std::fabs(distance - best) <= kSlack;
      if (!nearest || (tie ? beats[i] < beats[*nearest] : distance < best)) {
        nearest = i;
        best = distance;
      }
    }
    if (nearest && best <= kWindow + kSlack && !slots[*nearest]) slots[*nearest] = press - beats[*nearest];
  }

  std::vector<double> offsets;
  for (auto const& slot : slots)
    if (slot) offsets.push_back(*slot);

  Result r;
  r.matched = static_cast<int>(offsets.size());
  if (offsets.empty()) return r;
  r.median = median(offsets);
  std::vector<double> deviations;
  for (double const offset : offsets) deviations.push_back(std::fabs(offset - r.median));
  r.spread = median(deviations);
  return r;
}

}  // namespace orv::latency
