#include "base/data_file.h"

#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "base/data_file_writer.h"
#include "base/json.h"
#include "base/log.h"
#include "base/write_json.h"

namespace orv {
namespace {

// Files that were found damaged and are still to be set aside.
struct Damaged {
  std::mutex mutex;
  std::set<std::filesystem::path> paths;
  std::vector<std::filesystem::path> setAside;  // not yet told to the player
};
// Never destroyed: the writer threads may still save while the process exits.
Damaged& damaged() {
  static auto* d = new Damaged;
  return *d;
}

}  // namespace

nlohmann::json loadDataFile(std::filesystem::path const& path) {
  // Never older than what this process handed over to be saved.
  flushDataFile(path);
  nlohmann::json j = parseJsonFile(path);
  std::error_code ec;
  bool const hasContent = std::filesystem::file_size(path, ec) > 0 && !ec;
  Damaged& d = damaged();
  std::lock_guard lock(d.mutex);
  if (j.is_discarded() && hasContent) {
    d.paths.insert(path);
  } else {
    d.paths.erase(path);
  }
  return j;
}

bool saveDataFile(std::filesystem::path const& path, nlohmann::json const& value) {
  {
    Damaged& d = damaged();
    std::lock_guard lock(d.mutex);
    if (d.paths.contains(path)) {
      std::filesystem::path bad = path;
      bad += ".bad";
      std::error_code ec;
      std::filesystem::rename(path, bad, ec);
      std::string const name = path.filename().string();
      if (ec && ec != std::errc::no_such_file_or_directory) {
        log::write("data: " + name + " could not be read nor set aside (" + ec.message() + "); not saved");
        errno = ec.value();
        return false;
      }
      d.paths.erase(path);
      if (!ec) {
        log::write("data: " + name + " could not be read; kept as " + bad.filename().string());
        d.setAside.push_back(path);
      }
    }
  }
  return writeJson(path, value);
}

std::vector<std::filesystem::path> takeSetAsideFiles() {
  Damaged& d = damaged();
  std::lock_guard lock(d.mutex);
  return std::exchange(d.setAside, {});
}

}  // namespace orv
