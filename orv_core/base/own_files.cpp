/*
 * Decides from a name alone whether an entry of the data folder belongs to the program, and uses
 * that answer for two chores on a folder. OwnFiles gathers the host's name patterns when it is
 * built; isOwnTemporary cuts the temporary's suffix off and puts the rest to isOwnFile.
 * tightenOwnFiles and removeStaleTemporaries each build an OwnFiles, walk the folder without
 * descending into it, and then check the entry's kind too, since a link or a folder may carry a
 * matching name.
 */
#include "base/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cctype>
#include <utility>

#include "base/lang.h"
#include "base/paths.h"

namespace orv {
namespace {

constexpr std::array<std::string_view, 4> kDataFiles = {"settings.json", "games.json", "streams.json",
                                                        "account.json"};

}  // namespace

OwnFiles::OwnFiles() {
  // Every installed language: the player may have chosen another one when
  // the file was saved.
  for (auto const& [code, name] : Lang::available()) {
    Lang::Table table;
    if (!Lang::parse(paths::langDir() / (code + ".txt"), table)) continue;
    if (auto it = table.find("platform.recovery_file"); it != table.end()) {
      std::string const& text = it->second;
      // The placeholder is six characters long, hence at + 6: "Key of {name}.txt" would give the
      // start "Key of " and the end ".txt". A phrase without it adds no shape.
      std::size_t const at = text.find("{name}");
      if (at != std::string::npos) hostSaves_.push_back({text.substr(0, at), text.substr(at + 6)});
    }
    if (auto it = table.find("platform.history_file"); it != table.end() && !it->second.empty())
      hostSaves_.push_back({it->second + " ", ".html"});
  }
  // With an empty start only the end would be compared, so a phrase like "{name}.txt" would claim
  // the player's own text files as well.
  std::erase_if(hostSaves_, [](Shape const& shape) { return shape.start.empty(); });
}

bool OwnFiles::isOwnFile(std::string_view name) const {
  if (name == "debug.txt" || name == "orvane.lock") return true;
  std::string_view data = name;
  if (data.ends_with(".bad")) data.remove_suffix(4);
  if (std::ranges::find(kDataFiles, data) != kDataFiles.end()) return true;
  return std::ranges::any_of(hostSaves_, [&](Shape const& shape) {
    // Strictly longer, so that something stands between start and end and the two cannot overlap.
    return name.size() > shape.start.size() + shape.end.size() && name.starts_with(shape.start) &&
           name.ends_with(shape.end);
  });
}

bool OwnFiles::isOwnTemporary(std::string_view name) const {
  constexpr std::string_view kEnd = ".tmp";
  constexpr std::size_t kTag = 6;
  // At least 12 characters, or the unsigned subtractions below would wrap. "games.json.a1B2c3.tmp"
  // splits into the target "games.json", the tag "a1B2c3" and ".tmp".
  if (name.size() < 1 + 1 + kTag + kEnd.size() || !name.ends_with(kEnd)) return false;
  std::string_view const tag = name.substr(name.size() - kEnd.size() - kTag, kTag);
  if (name[name.size() - kEnd.size() - kTag - 1] != '.') return false;
  if (!std::ranges::all_of(tag, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
    return false;
  std::string_view const target = name.substr(0, name.size() - kEnd.size() - kTag - 1);
  return target != "debug.txt" && target != "orvane.lock" && !target.ends_with(".bad") && isOwnFile(target);
}

void tightenOwnFiles(std::filesystem::path const& folder) {
  int const dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  OwnFiles const own;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string const name = it->path().filename().string();
    if (!own.isOwnFile(name) && !own.isOwnTemporary(name)) continue;
    // Looked at and changed through one descriptor, opened without
    // following a link or waiting on a pipe: a name checked first and
    // changed after by a call that follows links could be swapped for a
    // link in between, and the permissions of what it points at changed.
    int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)  // a file its owner may only write
      fd = ::openat(dir, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // Only the owner's bits are kept: 0644 becomes 0600.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 0700);
    ::close(fd);
  }
  ::close(dir);
}

std::vector<std::string> removeStaleTemporaries(std::filesystem::path const& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return {};
  OwnFiles const own;
  std::vector<std::string> stale;
  for (std::filesystem::directory_entry const& entry : it) {
    std::string name = entry.path().filename().string();
    if (!own.isOwnTemporary(name)) continue;
    // The status of the entry itself: a link to a regular file does not count as one.
    std::error_code kindError;
    if (std::filesystem::is_regular_file(entry.symlink_status(kindError))) stale.push_back(std::move(name));
  }
  std::ranges::sort(stale);
  // Removed only after the walk, so the folder does not change under the iterator. A name whose
  // unlink fails leaves the list, which then holds just what is gone.
  std::erase_if(stale, [&](std::string const& name) { return ::unlink((folder / name).c_str()) != 0; });
  return stale;
}

}  // namespace orv
