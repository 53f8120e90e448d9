#include "base/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

FolderHold holdDataFolder(std::filesystem::path const& folder) {
  std::error_code ec;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
  ::mkdir(folder.c_str(), 0700);
  std::pair<dev_t, ino_t> id;
  if (!identify(folder, id)) return FolderHold::Unlockable;
  if (held().contains(id)) return FolderHold::Held;
  // Close-on-exec: a program started from this one (a file opener) must
  // not carry the lock on after this one ends.
  std::filesystem::path const lockFile = folder / "orvane.lock";
  int const fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return FolderHold::Unlockable;
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    bool const busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? FolderHold::Busy : FolderHold::Unlockable;
  }
  held().emplace(id, fd);
  return FolderHold::Held;
}

bool holdsDataFolder(std::filesystem::path const& folder) {
  std::pair<dev_t, ino_t> id;
  return identify(folder, id) && held().contains(id);
}

}  // namespace orv
