#include "base/data_file_writer.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <algorithm>
#include <utility>
#include <vector>
#include <thread>

#include <unistd.h>

#include "base/data_file.h"
#include "base/log.h"
#include "base/write_json.h"

namespace orv {
namespace {

struct Job {
  enum class Kind { Json, Private, Remove };
  Kind kind = Kind::Json;
  nlohmann::json value;
  std::string text;
};

// On false, errno says why.
bool carryOut(std::filesystem::path const& path, Job const& job) {
  switch (job.kind) {
    case Job::Kind::Json:
      return saveDataFile(path, job.value);
    case Job::Kind::Private:
      return writeFileDurably(path, job.text, true);
    case Job::Kind::Remove: {
      std::error_code error;
      std::filesystem::remove(path, error);
      if (error) log::write("data: " + path.filename().string() + " not removed: " + error.message());
      errno = error.value();
      return !error;
    }
  }
  return false;
}

// The files whose saves failed since the player was last told: each file
// once however many of its saves failed in between. Something in a file's
// way (a folder named settings.json, a link to a device) fails every save
// the same way: it is told once, and again only after a save worked.
struct Failures {
  std::mutex mutex;
  std::vector<FailedSave> untold;
  std::set<std::filesystem::path> inTheWay;
};
// Never destroyed: the writer may still save while the process exits.
Failures& failures() {
  static auto* f = new Failures;
  return *f;
}

void noteOutcome(std::filesystem::path const& path, bool saved, int error, std::string reason, bool logged) {
  Failures& f = failures();
  std::lock_guard lock(f.mutex);
  if (saved) {
    f.inTheWay.erase(path);
    return;
  }
  if (error == kNotRegularFile && !f.inTheWay.insert(path).second) return;
  for (FailedSave const& told : f.untold)
    if (told.path == path) return;
  f.untold.push_back({path, std::move(reason), logged});
}

class Writer {
 public:
  Writer() : thread_([this] { run(); }) {}

  void hand(std::filesystem::path const& path, Job job) {
    {
      std::lock_guard lock(mutex_);
      auto [at, added] = pending_.try_emplace(path);
      // The value replaced is freed outside the lock.
      std::swap(at->second, job);
      if (added) order_.push_back(path);
    }
    changed_.notify_all();
  }

  void flush(std::filesystem::path const* path) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
      if (!path) return pending_.empty() && !writing_;
      return !pending_.contains(*path) && writing_ != *path;
    });
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return !order_.empty(); });
      std::filesystem::path path = std::move(order_.front());
      order_.pop_front();
      auto found = pending_.find(path);
      Job job = std::move(found->second);
      pending_.erase(found);
      writing_ = path;
      lock.unlock();
      bool saved = false;
      int error = 0;
      std::string reason;
      // Any line lost meanwhile may be this save's reason.
      bool const logOpen = log::isOpen();
      std::uint64_t const lostBefore = log::linesLost();
      try {
        saved = carryOut(path, job);
        if (!saved) error = errno ? errno : EIO;
        if (!saved) reason = writeFailureReason(error);
      } catch (std::exception const& e) {
        // Out of memory: this value is lost, the next save writes again.
        log::write("data: " + path.filename().string() + " not saved: " + e.what());
        reason = e.what();
      }
      noteOutcome(path, saved, error, std::move(reason), logOpen && log::linesLost() == lostBefore);
      job = Job{};  // freed before the lock is taken again
      lock.lock();
      writing_.reset();
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::filesystem::path, Job> pending_;  // the latest of each file
  std::deque<std::filesystem::path> order_;       // the files of pending_, first handed first
  std::optional<std::filesystem::path> writing_;
  std::thread thread_;  // runs until the process ends
};

std::atomic<Writer*> gWriter{nullptr};
std::atomic<bool> gAtOnce{false};
std::atomic<pid_t> gOwner{0};  // the process whose thread gWriter runs

// Made on the first hand-over and never destroyed: a late save during exit
// still finds the writer. A forked child has none of its parent's threads,
// so it makes its own.
Writer& writer() {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  pid_t const self = ::getpid();
  if (gOwner.load() == self) return *gWriter.load();
  if (gOwner.load() == 0) std::atexit(flushDataFiles);
  auto* made = new Writer;
  gWriter.store(made);
  gOwner.store(self);
  return *made;
}

// Null when nothing was handed over in this process (or this forked child).
Writer* current() { return gOwner.load() == ::getpid() ? gWriter.load() : nullptr; }

void hand(std::filesystem::path const& path, Job job) {
  Writer& w = writer();
  w.hand(path, std::move(job));
  if (gAtOnce.load()) w.flush(&path);
}

}  // namespace

void saveDataFileLater(std::filesystem::path const& path, nlohmann::json value) {
  Job job;
  job.value = std::move(value);
  hand(path, std::move(job));
}

void savePrivateFileLater(std::filesystem::path const& path, std::string text) {
  Job job;
  job.kind = Job::Kind::Private;
  job.text = std::move(text);
  hand(path, std::move(job));
}

void removeDataFileLater(std::filesystem::path const& path) {
  Job job;
  job.kind = Job::Kind::Remove;
  hand(path, std::move(job));
}

void flushDataFile(std::filesystem::path const& path) {
  if (Writer* w = current()) w->flush(&path);
}

void flushDataFiles() {
  if (Writer* w = current()) w->flush(nullptr);
}

void saveAtOnceFromNowOn() {
  gAtOnce.store(true);
  flushDataFiles();
}

std::vector<FailedSave> takeFailedSaves() {
  Failures& f = failures();
  std::lock_guard lock(f.mutex);
  return std::exchange(f.untold, {});
}

}  // namespace orv
