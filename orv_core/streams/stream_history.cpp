#include "streams/stream_history.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "base/data_file.h"
#include "base/data_file_writer.h"
#include "base/json.h"
#include "base/paths.h"

namespace orv {
namespace {

std::filesystem::path streamsFile() { return paths::dataDir() / "streams.json"; }

}  // namespace

void StreamHistory::load() {
  entries.clear();
  nlohmann::json const list = loadDataFile(streamsFile());
  if (!list.is_array()) return;
  for (nlohmann::json const& element : list) {
    if (entries.size() == kMaxEntries) break;
    // A member of the wrong kind counts as missing.
    std::string url = jsonText(element, "url");
    if (url.empty()) continue;
    entries.emplace_back(std::move(url), jsonText(element, "name"));
  }
}

void StreamHistory::save() const {
  nlohmann::json list = nlohmann::json::array();
  for (auto const& [url, name] : entries) list.push_back({{"url", url}, {"name", name}});
  saveDataFileLater(streamsFile(), std::move(list));
}

void StreamHistory::add(std::string const& url, std::string const& name) {
  std::string kept = name;
  auto const old = std::find_if(entries.begin(), entries.end(), [&](auto const& e) { return e.first == url; });
  if (old != entries.end()) {
    if (kept.empty()) kept = old->second;
    entries.erase(old);
  }
  entries.emplace(entries.begin(), url, std::move(kept));
  if (entries.size() > kMaxEntries) entries.resize(kMaxEntries);
  save();
}

void StreamHistory::setName(std::string const& url, std::string const& name) {
  bool changed = false;
  for (auto& [address, station] : entries) {
    if (address == url && station != name) {
      station = name;
      changed = true;
    }
  }
  if (changed) save();
}

void StreamHistory::remove(std::size_t index) {
  if (index >= entries.size()) return;
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
  save();
}

}  // namespace orv
