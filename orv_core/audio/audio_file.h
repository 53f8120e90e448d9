#pragma once
// Decoding sound files (WAV, FLAC, Ogg Vorbis, MP3) to float, and resampling
// decoded audio from one rate to another.

#include <filesystem>
#include <optional>
#include <vector>

#include "audio/resource_cache.h"

namespace orv::audio {

// The whole file at its own rate and channel count; nothing for a missing,
// unreadable or empty file.
std::optional<DecodedAudio> decodeFile(std::filesystem::path const& path);

// Interleaved `channels`-channel samples at `from` Hz converted to `to` Hz.
std::vector<float> resample(std::vector<float> const& samples, unsigned channels, unsigned from,
                            unsigned to);

// Interleaved samples with their channel count changed: mono to every
// channel, many to mono as the average, otherwise the first channels.
std::vector<float> remix(std::vector<float> const& samples, unsigned from, unsigned to);

}  // namespace orv::audio
