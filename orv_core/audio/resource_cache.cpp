#include "audio/resource_cache.h"

#include "audio/audio_file.h"

namespace orv::audio {

std::shared_ptr<DecodedAudio const> ResourceCache::get(std::filesystem::path const& path) {
  std::string key = path.string();
  auto found = files_.find(key);
  if (found != files_.end()) {
    if (auto shared = found->second.lock()) return shared;
  }
  auto decoded = decodeFile(path);
  if (!decoded) return nullptr;
  if (decoded->rate != rate_) {
    decoded->samples = resample(decoded->samples, decoded->channels, decoded->rate, rate_);
    decoded->rate = rate_;
    if (decoded->samples.empty()) return nullptr;
  }
  auto shared = std::make_shared<DecodedAudio const>(std::move(*decoded));
  files_[key] = shared;
  return shared;
}

}  // namespace orv::audio
