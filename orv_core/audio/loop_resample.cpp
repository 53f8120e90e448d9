/*
 * Maps a loop of n frames onto a whole number m of output frames, each read from a cubic through
 * four neighbouring input frames.
 */
#include "audio/loop_resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orv::audio {

std::vector<float> resampleLoop(std::vector<float> const& samples, unsigned channels, unsigned from,
                                unsigned to) {
  if (channels == 0 || from == 0) return samples;
  auto n = static_cast<std::int64_t>(samples.size() / channels);
  if (n == 0) return {};
  auto m = std::max<std::int64_t>(
      1, static_cast<std::int64_t>(std::floor(static_cast<double>(to) * static_cast<double>(n) / from)));
  std::vector<float> out(static_cast<std::size_t>(m) * channels);
  auto at = [&](std::int64_t frame, unsigned c) {
    frame %= n;
    // For i = 0 the neighbour -1 keeps its sign through %, so adding n turns it into the last
    // frame.
    if (frame < 0) frame += n;
    return samples[static_cast<std::size_t>(frame) * channels + c];
  };
  for (std::int64_t j = 0; j < m; ++j) {
    // Steps by n / m, not from / to, so that frame m would land exactly on the loop's start: 5
    // frames at half the rate give m = 2 and positions 0 and 2.5.
    double x = static_cast<double>(n) * static_cast<double>(j) / static_cast<double>(m);
    auto i = static_cast<std::int64_t>(std::floor(x));
    auto t = static_cast<float>(x - static_cast<double>(i));
    for (unsigned c = 0; c < channels; ++c) {
      float p0 = at(i - 1, c), p1 = at(i, c), p2 = at(i + 1, c), p3 = at(i + 2, c);
      out[static_cast<std::size_t>(j) * channels + c] =
          p1 + 0.5f * t *
                   ((p2 - p0) +
                    t * ((2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) + t * (3.0f * (p1 - p2) + p3 - p0)));
    }
  }
  return out;
}

}  // namespace orv::audio
