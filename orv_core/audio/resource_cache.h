#pragma once
// Decoded files shared by path across the five engines: each file is decoded
// once to float at the engine rate, keeping its channel count, and stays
// decoded for as long as one holder of it exists. Main thread only.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orv::audio {

struct DecodedAudio {
  std::vector<float> samples;  // interleaved
  unsigned channels = 0;
  unsigned rate = 0;
  std::uint64_t frames() const { return channels ? samples.size() / channels : 0; }
};

class ResourceCache {
 public:
  explicit ResourceCache(unsigned rate) : rate_(rate) {}

  // Null for a missing, unreadable or empty file.
  std::shared_ptr<DecodedAudio const> get(std::filesystem::path const& path);
  // A file decoded elsewhere (the sound loader), shared from now on.
  void put(std::string const& key, std::shared_ptr<DecodedAudio const> const& decoded);
  unsigned rate() const { return rate_; }

 private:
  unsigned rate_;
  std::map<std::string, std::weak_ptr<DecodedAudio const>> files_;
};

}  // namespace orv::audio
