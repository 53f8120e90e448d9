#include "audio/sound_loader.h"

#include <algorithm>
#include <system_error>

#include "audio/audio_file.h"
#include "audio/sound_shapes.h"

namespace orv::audio {

namespace {

std::string folderKey(std::filesystem::path const& folder) { return folder.lexically_normal().string(); }

}  // namespace

SoundLoader::SoundLoader(unsigned rate, unsigned threads) : rate_(rate), threadCount_(threads) {
  if (threadCount_ == 0) {
    // Half the cores, the rest left to the game, the mix and the speech;
    // a few are enough for a table's files.
    unsigned const cores = std::thread::hardware_concurrency();
    threadCount_ = std::clamp(cores / 2, 1u, 4u);
  }
}

SoundLoader::~SoundLoader() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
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
    Job job{nullptr, key, {}};
    // A request of one file is that file's job; a folder is listed first.
    if (kind == std::filesystem::file_type::regular) job.file = request.folder;
    job.request = std::make_shared<FolderRequest const>(std::move(request));
    left_[key] = 1;
    queue_.push_back(std::move(job));
    if (threads_.empty()) {
      for (unsigned i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { run(); });
    }
  }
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
  idle_.wait(lock, [this] { return stop_ || (queue_.empty() && busy_ == 0); });
}

void SoundLoader::hold() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void SoundLoader::release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  wake_.notify_all();
}

void SoundLoader::done(std::string const& folder) {
  auto const left = left_.find(folder);
  if (left == left_.end() || --left->second != 0) return;
  left_.erase(left);
  finished_.insert(folder);
}

void SoundLoader::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || (!held_ && !queue_.empty()); });
    if (stop_) break;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    ++busy_;
    lock.unlock();
    if (job.file.empty()) {
      auto files = list(*job.request);
      lock.lock();
      // The folder's files, each a job, decoded side by side: ahead of
      // what was asked for after the folder.
      left_[job.folder] += files.size();
      for (auto it = files.rbegin(); it != files.rend(); ++it)
        queue_.push_front(Job{job.request, job.folder, std::move(*it)});
      if (!files.empty()) wake_.notify_all();
    } else {
      ReadySound sound;
      bool const made = make(*job.request, job.file, sound);
      lock.lock();
      if (made) ready_.push_back(std::move(sound));
    }
    done(job.folder);
    --busy_;
    idle_.notify_all();
  }
}

// Runs on a loader's thread without the lock.
std::vector<std::filesystem::path> SoundLoader::list(FolderRequest const& request) const {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(request.folder, error), end; !error && it != end;
       it.increment(error)) {
    if (preloadable(*it, request.maxBytes)) files.push_back(it->path());
  }
  return files;
}

// Runs on a loader's thread without the lock; false when the file gave
// nothing to keep.
bool SoundLoader::make(FolderRequest const& request, std::filesystem::path const& path, ReadySound& sound) const {
  if (request.folder == path) {
    // A request of one file makes it when preloading would take it.
    std::error_code error;
    std::filesystem::directory_entry const entry(path, error);
    if (error || !preloadable(entry, request.maxBytes)) return false;
  }
  auto decoded = decodeFile(path);
  if (!decoded) return false;
  sound.key = path.string();
  std::string const stem = path.stem().string();
  auto const side = std::find_if(request.sides.begin(), request.sides.end(),
                                 [&](auto const& s) { return s.first == stem; });
  if (side != request.sides.end()) {
    auto samples = loopAt(*decoded, 2, rate_);
    if (samples.empty()) return false;
    toSides(samples, side->second);
    sound.sides = std::make_shared<std::vector<float> const>(std::move(samples));
    sound.centre = side->second;
    return true;
  }
  if (request.mono) {
    auto mono = loopAt(*decoded, 1, rate_);
    if (!mono.empty()) sound.mono = std::make_shared<std::vector<float> const>(std::move(mono));
  }
  sound.plain = atRate(std::move(*decoded), rate_);
  return sound.plain || sound.mono;
}

}  // namespace orv::audio
