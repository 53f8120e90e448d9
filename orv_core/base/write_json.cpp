#include "base/write_json.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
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

// "<name>.<six letters>.tmp" beside the target, made with O_EXCL: never a
// file someone else made, so nothing but this call's own file is ever
// removed, and two saves of one file never share a temporary.
int openFreshTemporary(std::filesystem::path const& path, mode_t mode, std::filesystem::path& made) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string tag(6, 'x');
    for (char& c : tag) c = kLetters[pick(random)];
    made = path;
    made += "." + tag + ".tmp";
    int const fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Every failed save is logged: which file, at which step, and why.
bool failed(std::filesystem::path const& path, char const* step, int error) {
  log::write("data: " + path.filename().string() + " not saved: " + step + ": " + writeFailureReason(error));
  errno = error;  // for a caller that tells the player why
  return false;
}

// Whether `target` may be replaced: a regular file, or nothing there (not
// following a last link: a resolved target that is still a link was
// changed meanwhile, and is left alone). A place that cannot be looked at
// is left to the writing to fail with the system's reason.
bool replaceable(std::filesystem::path const& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) return true;
  return S_ISREG(st.st_mode);
}

}  // namespace

std::string writeFailureReason(int error) {
  if (error == kNotRegularFile) return "not a regular file but a folder, a pipe, a device or a socket";
  return std::strerror(error);
}

bool writeFileDurably(std::filesystem::path const& path, std::string const& text, bool ownerOnly) {
  mode_t const mode = ownerOnly ? 0600 : 0644;
  // A file the player made a link (to keep it elsewhere) is written where
  // the link leads: replacing the link would part the two for good.
  std::filesystem::path target = path;
  std::error_code linkError;
  if (std::filesystem::is_symlink(path, linkError)) {
    std::filesystem::path leads = std::filesystem::read_symlink(path, linkError);
    if (!linkError) {
      if (leads.is_relative()) leads = path.parent_path() / leads;
      // Through any further links, to a file that may not exist yet.
      std::filesystem::path resolved = std::filesystem::weakly_canonical(leads, linkError);
      if (!linkError) target = std::move(resolved);
    }
  }
  // A folder, a pipe or a device (the system's own, when run as root) is
  // never replaced by a file.
  if (!replaceable(target)) return failed(path, "refused", kNotRegularFile);
  std::filesystem::path tmp;
  int const fd = openFreshTemporary(target, mode, tmp);
  if (fd < 0) return failed(path, "temporary file", errno);
  if (ownerOnly) ::fchmod(fd, 0600);  // whatever the umask
  int error = 0;
  errno = 0;
  if (!writeAll(fd, text) || ::fsync(fd) != 0) error = errno ? errno : EIO;
  if (::close(fd) != 0 && error == 0) error = errno;
  // Looked at again just before: what was there may have been replaced
  // while the text was written.
  if (error == 0 && !replaceable(target)) error = kNotRegularFile;
  if (error == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(tmp.c_str());  // this call's own file
    return failed(path, "write", error);
  }
  syncFolder(target);
  return true;
}

bool writeJson(std::filesystem::path const& path, nlohmann::json const& value, bool ownerOnly) {
  return writeFileDurably(path, serialise(path, value), ownerOnly);
}

}  // namespace orv
