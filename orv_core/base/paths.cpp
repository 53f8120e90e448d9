#include "base/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>

namespace orv::paths {
namespace {

std::filesystem::path gAppDir;
std::filesystem::path gDataDir;
std::string gSystemLanguage = "en";

std::mutex& cacheMutex() {
  static auto* m = new std::mutex;  // never destroyed: threads may outlive statics
  return *m;
}
std::unordered_map<std::string, std::filesystem::path>& cache() {
  static auto* c = new std::unordered_map<std::string, std::filesystem::path>;
  return *c;
}

// The folder holds recovery keys and private histories: only its owner may
// list it. mkdir's mode is only narrowed by the umask.
void makePrivateFolder(std::filesystem::path const& folder) {
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
  ::mkdir(folder.c_str(), 0700);
}

}  // namespace

void configure(std::filesystem::path const& appDir, std::filesystem::path const& dataDir,
               std::string const& systemLanguage) {
  {
    std::lock_guard lock(cacheMutex());
    cache().clear();
  }
  gAppDir = appDir;
  gDataDir = dataDir;
  if (!systemLanguage.empty()) gSystemLanguage = systemLanguage;
  if (gDataDir.empty()) return;
  // One made by an older version, or by hand, is tightened; a link to a
  // folder elsewhere is the player's choice and left as it is.
  std::error_code ec;
  if (!std::filesystem::is_symlink(gDataDir, ec) && std::filesystem::is_directory(gDataDir, ec))
    ::chmod(gDataDir.c_str(), 0700);
}

std::filesystem::path appDir() { return gAppDir; }

std::filesystem::path dataDir() {
  std::error_code ec;
  if (!gDataDir.empty()) makePrivateFolder(gDataDir);
  return gDataDir;
}

std::filesystem::path langDir() { return gAppDir / "Lang"; }
std::filesystem::path soundsDir() { return gAppDir / "Sounds"; }
std::filesystem::path wordsDir() { return gAppDir / "Words"; }
std::string systemLanguage() { return gSystemLanguage; }

std::filesystem::path sound(std::string const& name) {
  {
    std::lock_guard lock(cacheMutex());
    auto it = cache().find(name);
    if (it != cache().end()) return it->second;
  }
  // Probe outside the lock so a slow disk never blocks cached lookups.
  std::filesystem::path const base = soundsDir() / name;
  std::filesystem::path result = base;
  for (char const* ext : {".ogg", ".flac", ".wav"}) {
    std::filesystem::path candidate = base;
    candidate += ext;
    std::error_code ec;
    auto st = std::filesystem::status(candidate, ec);
    if (std::filesystem::status_known(st) && st.type() != std::filesystem::file_type::not_found) {
      result = candidate;
      break;
    }
  }
  std::lock_guard lock(cacheMutex());
  return cache().try_emplace(name, result).first->second;
}

}  // namespace orv::paths
