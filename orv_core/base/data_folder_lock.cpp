#include "base/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace orv {
namespace {

// The folders this process holds, by device and inode (one folder reached by
// two names is one folder), each with its open lock file: the descriptors stay
// open, and the locks held, until the process ends.
std::map<std::pair<dev_t, ino_t>, int>& held() {
  static auto* folders = new std::map<std::pair<dev_t, ino_t>, int>;
  return *folders;
}

bool identify(std::filesystem::path const& folder, std::pair<dev_t, ino_t>& id) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

bool ours(struct stat const& st) { return S_ISREG(st.st_mode) && st.st_uid == ::geteuid(); }

int flockRetrying(int fd, int operation) {
  int result = 0;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

// The lock file opened without following a link or blocking on a pipe:
// for writing, or for reading only where nothing can be written (a lock
// needs neither). -1 with errno set when there is none to open.
int openLockFile(std::filesystem::path const& file) {
  int constexpr kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    int const writeError = errno;
    fd = ::open(file.c_str(), O_RDONLY | kFlags);
    if (fd < 0 && errno == ENOENT) errno = writeError;  // it could not be made
  }
  return fd;
}

// Replaces what stands at the lock file's name by a fresh file of ours.
// Programs replacing at once take turns on the folder's own lock, and each
// looks again in its turn: a good lock file another one just made (and may
// hold) is never removed. False with errno set when it cannot be done.
bool replaceLockFile(std::filesystem::path const& folder, std::filesystem::path const& file) {
  int const dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  bool done = false;
  if (flockRetrying(dir, LOCK_EX) == 0) {
    struct stat st {};
    bool missing = false;
    if (::lstat(file.c_str(), &st) != 0) {
      missing = errno == ENOENT;
    } else if (ours(st)) {
      done = true;
    } else if (S_ISDIR(st.st_mode)) {
      // An empty folder holds nothing of anyone's and goes like any other
      // stranger; one with something in it is the player's and stays.
      missing = ::rmdir(file.c_str()) == 0;
      if (!missing && (errno == ENOTEMPTY || errno == EEXIST)) errno = EISDIR;
    } else {
      missing = ::unlink(file.c_str()) == 0;
    }
    if (missing) {
      int const fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd >= 0) ::close(fd);
      done = fd >= 0 || errno == EEXIST;
    }
  }
  int const error = errno;
  ::close(dir);  // lets go of the folder's lock
  errno = error;
  return done;
}

enum class Taken { Yes, No, Again };

// One attempt at the lock: the file open now, locked, and still the one
// the name stands for (a replacement may have come in between).
Taken tryLock(std::filesystem::path const& file, int& fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Taken::No;
  if (!ours(st)) return Taken::Again;
  if (flockRetrying(fd, LOCK_EX | LOCK_NB) != 0) return Taken::No;
  struct stat now {};
  if (::lstat(file.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) return Taken::Again;
  return Taken::Yes;
}

// `file`: the name of what failed inside the folder, said before the error
// (a folder in the lock file's place is the player's to move, not the data
// folder's fault).
FolderHold unlockable(std::string* reason, int error, char const* file = nullptr) {
  if (reason) *reason = (file ? std::string(file) + ": " : std::string()) + std::strerror(error);
  return FolderHold::Unlockable;
}

}  // namespace

FolderHold holdDataFolder(std::filesystem::path const& folder, std::string* reason) {
  std::error_code ec;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
  ::mkdir(folder.c_str(), 0700);
  std::pair<dev_t, ino_t> id;
  if (!identify(folder, id)) return unlockable(reason, errno ? errno : ENOTDIR);
  if (held().contains(id)) return FolderHold::Held;
  char const* const lockName = "orvane.lock";
  std::filesystem::path const lockFile = folder / lockName;
  // A few turns: each one that finds a stranger's file replaces it first.
  for (int attempt = 0; attempt < 4; ++attempt) {
    // Close-on-exec: a program started from this one (a file opener) must
    // not carry the lock on after this one ends.
    int fd = openLockFile(lockFile);
    if (fd < 0 && errno != ELOOP && errno != EACCES && errno != EPERM && errno != ENXIO && errno != EISDIR)
      return unlockable(reason, errno, lockName);
    Taken taken = fd < 0 ? Taken::Again : tryLock(lockFile, fd);
    int const error = errno;
    if (taken == Taken::Yes) {
      held().emplace(id, fd);
      return FolderHold::Held;
    }
    if (fd >= 0) ::close(fd);
    if (taken == Taken::No) {
      if (error == EWOULDBLOCK) return FolderHold::Busy;
      return unlockable(reason, error, lockName);
    }
    if (!replaceLockFile(folder, lockFile)) return unlockable(reason, errno, lockName);
  }
  return unlockable(reason, EAGAIN, lockName);
}

bool holdsDataFolder(std::filesystem::path const& folder) {
  std::pair<dev_t, ino_t> id;
  return identify(folder, id) && held().contains(id);
}

}  // namespace orv
