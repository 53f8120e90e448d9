#include "audio/sound_loader.h"

#include <algorithm>
#include <system_error>

#include "audio/audio_file.h"
#include "audio/sound_shapes.h"

namespace orv::audio {

namespace {

std::string folderKey(std::filesystem::path const& folder) { return folder.lexically_normal().string(); }


}  // namespace

SoundLoader::SoundLoader(unsigned rate) : rate_(rate) {}

SoundLoader::~SoundLoader() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SoundLoader::request(FolderRequest request) {
  {
    std::lock_guard lock(mutex_);
    std::string key = folderKey(request.folder);
    if (!asked_.insert(key).second) return;
    // A folder that is not there is finished at once, with no thread.
    std::error_code error;
    auto const kind = std::filesystem::status(request.folder, error).type();
    if (kind != std::filesystem::file_type::directory && kind != std::filesystem::file_type::regular) {
      finished_.insert(std::move(key));
      return;
    }
    queue_.push_back(std::move(request));
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  wake_.notify_one();
}

std::vector<ReadySound> SoundLoader::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(ready_, {});
}

bool SoundLoader::finished(std::filesystem::path const& folder) const {
  std::lock_guard lock(mutex_);
  return finished_.contains(folderKey(folder));
}

void SoundLoader::wait() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return stop_ || (queue_.empty() && !busy_); });
}

void SoundLoader::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) break;
    FolderRequest request = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    make(request);
    lock.lock();
    busy_ = false;
    finished_.insert(folderKey(request.folder));
    idle_.notify_all();
  }
  busy_ = false;
  idle_.notify_all();
}

// Runs on the loader's thread without the lock, which it takes only to hand
// over each finished file.
void SoundLoader::make(FolderRequest const& request) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  if (std::filesystem::is_regular_file(request.folder, error)) {
    // A request of one file makes that file alone.
    std::filesystem::directory_entry const entry(request.folder, error);
    if (!error && preloadable(entry, request.maxBytes)) files.push_back(request.folder);
  } else {
    for (std::filesystem::directory_iterator it(request.folder, error), end; !error && it != end;
         it.increment(error)) {
      if (preloadable(*it, request.maxBytes)) files.push_back(it->path());
    }
  }
  for (auto const& path : files) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    auto decoded = decodeFile(path);
    if (!decoded) continue;
    ReadySound sound;
    sound.key = path.string();
    std::string const stem = path.stem().string();
    auto const side = std::find_if(request.sides.begin(), request.sides.end(),
                                   [&](auto const& s) { return s.first == stem; });
    if (side != request.sides.end()) {
      auto samples = loopAt(*decoded, 2, rate_);
      if (samples.empty()) continue;
      toSides(samples, side->second);
      sound.sides = std::make_shared<std::vector<float> const>(std::move(samples));
      sound.centre = side->second;
    } else {
      if (request.mono) {
        auto mono = loopAt(*decoded, 1, rate_);
        if (!mono.empty()) sound.mono = std::make_shared<std::vector<float> const>(std::move(mono));
      }
      sound.plain = atRate(std::move(*decoded), rate_);
      if (!sound.plain && !sound.mono) continue;
    }
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(sound));
  }
}

}  // namespace orv::audio
