#pragma once
// The forms a decoded file is kept in, made the same way whether a frame
// needs the file at once or the sound loader makes it ahead: the file at the
// engine's rate, a loop of given channels, and the stands' sides mix.

#include <filesystem>
#include <memory>
#include <vector>

#include "audio/resource_cache.h"

namespace orv::audio {

// The decoded file resampled to `rate`; null when nothing is left.
std::shared_ptr<DecodedAudio const> atRate(DecodedAudio decoded, unsigned rate);
// The file as `channels` channels at `rate`, resampled as a loop; empty for
// no channels.
std::vector<float> loopAt(DecodedAudio const& decoded, unsigned channels, unsigned rate);
// A stereo loop turned into its sides with `centre` of the middle kept.
void toSides(std::vector<float>& stereo, float centre);
// The games decode ahead every sound file of their folders up to 3 MB, so
// that each starts at once; a longer file is streamed as it plays.
inline constexpr unsigned long kPreloadBytes = 3UL * 1024 * 1024;
// A sound file a folder's preloading takes: .ogg, .flac or .wav, not over
// `maxBytes`.
bool preloadable(std::filesystem::directory_entry const& entry, unsigned long maxBytes = kPreloadBytes);

}  // namespace orv::audio
