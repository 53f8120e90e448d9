#pragma once
// Resampling a sound that loops: Catmull-Rom interpolation whose neighbours
// wrap around the ends, so that the resampled sound joins its end to its
// start without a click.

#include <vector>

namespace orv::audio {

// Interleaved `channels`-channel samples at `from` Hz to `to` Hz; the output
// has max(1, floor(to * N / from)) frames for N input frames.
std::vector<float> resampleLoop(std::vector<float> const& samples, unsigned channels, unsigned from,
                                unsigned to);

}  // namespace orv::audio
