#include "base/write_json.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/log.h"

namespace orv {
namespace {

// Notes the first replaced text of each file only: a bad device name would
// otherwise fill the log on every save.
void noteReplaced(std::filesystem::path const& path) {
  // Never destroyed: the writer threads may still save while the process exits.
  struct Noted {
    std::mutex mutex;
    std::set<std::filesystem::path> paths;
  };
  static auto* noted = new Noted;
  std::lock_guard lock(noted->mutex);
  if (noted->paths.insert(path).second) {
    log::write("json: text that is not valid UTF-8 written with replacement characters in " +
               path.filename().string());
  }
}

std::string serialise(std::filesystem::path const& path, nlohmann::json const& value) {
  try {
    return value.dump(2, ' ', false);
  } catch (nlohmann::json::type_error const&) {
    noteReplaced(path);
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

bool writeAll(int fd, std::string const& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The rename lives in the folder's own entries: until they reach the disk, a
// power loss can bring back the old file, or none. A failure here changes
// nothing the caller could act on: the file itself is complete.
void syncFolder(std::filesystem::path const& file) {
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::filesystem::path temporaryFor(std::filesystem::path const& path) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  return tmp;
}

bool writeFileDurably(std::filesystem::path const& path, std::string const& text, bool ownerOnly) {
  std::filesystem::path const tmp = temporaryFor(path);
  // Always a fresh file: one left behind (by a killed save, or by someone
  // else, who could have it open for reading) keeps neither its mode nor
  // its readers.
  ::unlink(tmp.c_str());
  mode_t const mode = ownerOnly ? 0600 : 0644;
  int const fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return false;
  if (ownerOnly) ::fchmod(fd, 0600);  // whatever the umask
  bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  std::error_code ec;
  if (written) std::filesystem::rename(tmp, path, ec);
  if (!written || ec) {
    ::unlink(tmp.c_str());
    return false;
  }
  syncFolder(path);
  return true;
}

bool writeJson(std::filesystem::path const& path, nlohmann::json const& value, bool ownerOnly) {
  return writeFileDurably(path, serialise(path, value), ownerOnly);
}

int removeStaleTemporaries(std::filesystem::path const& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return 0;
  std::vector<std::filesystem::path> stale;
  for (std::filesystem::directory_entry const& entry : it) {
    if (entry.path().extension() != ".tmp") continue;
    std::error_code kindError;
    if (entry.is_symlink(kindError) || entry.is_regular_file(kindError)) stale.push_back(entry.path());
  }
  int removed = 0;
  for (std::filesystem::path const& path : stale)
    if (::unlink(path.c_str()) == 0) ++removed;
  return removed;
}

}  // namespace orv
