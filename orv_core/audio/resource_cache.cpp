/*
 * Looks a path up among weak references; on a miss or an expired entry it decodes the file,
 * converts it to the cache's rate and records the result for later callers.
 */
#include "audio/resource_cache.h"

#include "audio/audio_file.h"
#include "audio/sound_shapes.h"

namespace orv::audio {

std::shared_ptr<DecodedAudio const> ResourceCache::get(std::filesystem::path const& path) {
  std::string key = path.string();
  auto found = files_.find(key);
  if (found != files_.end()) {
    if (auto shared = found->second.lock()) return shared;
  }
  auto decoded = decodeFile(path);
  if (!decoded) return nullptr;
  auto shared = atRate(std::move(*decoded), rate_);
  // Failures leave no entry, so the next call decodes again.
  if (shared) files_[key] = shared;
  return shared;
}

void ResourceCache::put(std::string const& key, std::shared_ptr<DecodedAudio const> const& decoded) {
  if (decoded) files_[key] = decoded;
}

}  // namespace orv::audio
