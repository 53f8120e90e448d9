/*
 * Keeps two lists of addresses with their station names, newest first: the player's own and those
 * that came from a table. Callers see them as one list, the own entries ahead, and an address
 * added to the own list leaves the other. A change to either list hands both to the file writer as
 * one array, in that same order, which loading relies on.
 */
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

using Entries = std::vector<StreamHistory::Entry>;

Entries::iterator find(Entries& list, std::string const& url) {
  return std::find_if(list.begin(), list.end(), [&](auto const& e) { return e.first == url; });
}

// Puts the address first in `list`, keeping its old name when `name` is
// empty, and drops the oldest past `most`.
void putFirst(Entries& list, std::string const& url, std::string const& name, std::size_t most) {
  std::string kept = name;
  auto const old = find(list, url);
  if (old != list.end()) {
    if (kept.empty()) kept = old->second;
    list.erase(old);
  }
  list.emplace(list.begin(), url, std::move(kept));
  if (list.size() > most) list.resize(most);
}

}  // namespace

void StreamHistory::load() {
  entries.clear();
  tableEntries.clear();
  nlohmann::json const list = loadDataFile(streamsFile());
  if (!list.is_array()) return;
  for (nlohmann::json const& element : list) {
    // A member of the wrong kind counts as missing.
    std::string url = jsonText(element, "url");
    if (url.empty()) continue;
    bool const fromTable = jsonFlag(element, "table", false);
    Entries& into = fromTable ? tableEntries : entries;
    // The file is newest first, so what a full list turns away is the oldest.
    if (into.size() == (fromTable ? kMaxTableEntries : kMaxEntries)) continue;
    // Finds own entries already read; as saving writes all of those first, an address in both is
    // kept as the player's own.
    if (fromTable && find(entries, url) != entries.end()) continue;
    into.emplace_back(std::move(url), jsonText(element, "name"));
  }
}

void StreamHistory::save() const {
  nlohmann::json list = nlohmann::json::array();
  for (auto const& [url, name] : entries) list.push_back({{"url", url}, {"name", name}});
  // Only these carry the flag; loading takes a missing one as false.
  for (auto const& [url, name] : tableEntries) list.push_back({{"url", url}, {"name", name}, {"table", true}});
  saveDataFileLater(streamsFile(), std::move(list));
}

// With 3 own and 2 table entries, index 3 is the first table entry and 5 gives null. The pointer
// leads into a vector, so it must not be used after the lists change.
StreamHistory::Entry const* StreamHistory::at(std::size_t index) const {
  if (index < entries.size()) return &entries[index];
  index -= entries.size();
  return index < tableEntries.size() ? &tableEntries[index] : nullptr;
}

void StreamHistory::add(std::string const& url, std::string const& name) {
  std::string kept = name;
  if (auto const shared = find(tableEntries, url); shared != tableEntries.end()) {
    // The name known from the table is saved here, before its entry is erased.
    if (kept.empty()) kept = shared->second;
    tableEntries.erase(shared);
  }
  putFirst(entries, url, kept, kMaxEntries);
  save();
}

void StreamHistory::addFromTable(std::string const& url, std::string const& name) {
  // An own entry keeps its place and is not repeated in the table list; only its name is brought
  // up to date.
  if (find(entries, url) != entries.end()) return setName(url, name);
  putFirst(tableEntries, url, name, kMaxTableEntries);
  save();
}

void StreamHistory::played(std::string const& url, std::string const& name, bool fromTable) {
  // A choice counts once: it is cleared when its address plays, which puts that address first in
  // the own list. Otherwise a play from outside a table adds nothing and only renames entries
  // already there.
  if (!chosen.empty() && url == chosen) {
    chosen.clear();
    return add(url, name);
  }
  if (fromTable) return addFromTable(url, name);
  setName(url, name);
}

void StreamHistory::setName(std::string const& url, std::string const& name) {
  bool changed = false;
  for (Entries* list : {&entries, &tableEntries}) {
    for (auto& [address, station] : *list) {
      if (address == url && station != name) {
        station = name;
        changed = true;
      }
    }
  }
  // A name that is already stored causes no write.
  if (changed) save();
}

void StreamHistory::remove(std::size_t index) {
  if (index < entries.size()) {
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
  } else if (index - entries.size() < tableEntries.size()) {
    tableEntries.erase(tableEntries.begin() + static_cast<std::ptrdiff_t>(index - entries.size()));
  } else {
    return;
  }
  save();
}

}  // namespace orv
