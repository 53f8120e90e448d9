/*
 * Defines an fsync that takes the C library's place in the test program. Tests steer it through
 * flags guarded by one mutex, from whichever thread they run.
 */
#include "disk_sync.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <utility>

namespace {

std::mutex mutex;
std::condition_variable released;
bool held = false;
bool failing = false;
std::vector<std::string> synced;

}  // namespace

namespace orv::test {

std::vector<std::string> takeSynced() {
  std::lock_guard lock(mutex);
  return std::exchange(synced, {});
}

void holdDisk(bool hold) {
  {
    std::lock_guard lock(mutex);
    held = hold;
  }
  released.notify_all();
}

void failDisk(bool fail) {
  std::lock_guard lock(mutex);
  failing = fail;
}

}  // namespace orv::test

extern "C" int fsync(int fd) {
  std::error_code ec;
  std::filesystem::path const target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
  {
    std::unique_lock lock(mutex);
    synced.push_back(target.string());
    // The path is already noted, so a test can see a stalled call; waiting gives up the mutex,
    // which lets holdDisk(false) in.
    released.wait(lock, [] { return !held; });
    if (failing) {
      errno = EIO;
      return -1;
    }
  }
  using Fsync = int (*)(int);
  // RTLD_NEXT skips this definition; a plain fsync call would recurse.
  static auto const real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  return real(fd);
}
