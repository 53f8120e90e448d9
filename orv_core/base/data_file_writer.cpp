#include "base/data_file_writer.h"

#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/data_file.h"
#include "base/log.h"

namespace orv {
namespace {

class Writer {
 public:
  explicit Writer(std::filesystem::path path) : path_(std::move(path)), thread_([this] { run(); }) {}

  void hand(nlohmann::json value) {
    {
      std::lock_guard lock(mutex_);
      pending_ = std::move(value);
    }
    changed_.notify_all();
  }

  void flush() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_ && !writing_; });
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return pending_.has_value(); });
      nlohmann::json value = std::move(*pending_);
      pending_.reset();
      writing_ = true;
      lock.unlock();
      try {
        saveDataFile(path_, value);
      } catch (std::exception const& e) {
        // Out of memory: this value is lost, the next save writes again.
        log::write("data: " + path_.filename().string() + " not saved: " + e.what());
      }
      value = nullptr;  // freed before the lock is taken again
      lock.lock();
      writing_ = false;
      changed_.notify_all();
    }
  }

  std::filesystem::path const path_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<nlohmann::json> pending_;
  bool writing_ = false;
  std::thread thread_;  // runs until the process ends
};

// Writers live until the process ends, so never destroyed: a late save
// during exit still finds its writer.
struct Writers {
  std::mutex mutex;
  std::map<std::filesystem::path, std::unique_ptr<Writer>> byPath;
};
Writers& writers() {
  static auto* w = new Writers;
  return *w;
}

Writer* find(std::filesystem::path const& path, bool create) {
  Writers& w = writers();
  std::lock_guard lock(w.mutex);
  auto found = w.byPath.find(path);
  if (found != w.byPath.end()) return found->second.get();
  if (!create) return nullptr;
  static bool const flushAtExit = std::atexit(flushDataFiles) == 0;
  (void)flushAtExit;
  return w.byPath.emplace(path, std::make_unique<Writer>(path)).first->second.get();
}

}  // namespace

void saveDataFileLater(std::filesystem::path const& path, nlohmann::json value) {
  find(path, true)->hand(std::move(value));
}

void flushDataFile(std::filesystem::path const& path) {
  if (Writer* writer = find(path, false)) writer->flush();
}

void flushDataFiles() {
  std::vector<Writer*> all;
  {
    Writers& w = writers();
    std::lock_guard lock(w.mutex);
    for (auto const& [path, writer] : w.byPath) all.push_back(writer.get());
  }
  for (Writer* writer : all) writer->flush();
}

}  // namespace orv
