#pragma once
// The sound names the program plays, by folder, and what each kind of sound
// must be like; shared by the resource tests.

#include <filesystem>
#include <string>
#include <vector>

namespace orv::test {

// Every sound name the games, menus and tables ask for.
std::vector<std::string> soundNames();

// Ambience and music that loop.
std::vector<std::string> loopedSounds();
// Stereo sounds whose two sides are read apart (crowd, applause, oohs).
std::vector<std::string> twoSidedSounds();
// Pass-by recordings that carry their own movement, with their length in seconds.
std::vector<std::pair<std::string, double>> passBySounds();

// A decoded sound: interleaved samples.
struct Audio {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;
  std::size_t frames() const { return channels ? samples.size() / channels : 0; }
  double seconds() const { return rate ? double(frames()) / rate : 0.0; }
  float at(std::size_t frame, int channel) const { return samples[frame * channels + channel]; }
};

// Decodes a file with libsndfile; channels 0 when it cannot be read.
Audio decode(std::filesystem::path const& file);

}  // namespace orv::test
