#pragma once
// The internet-radio addresses the player has played or shared, newest
// first, with the name each station gave itself: "streams.json" in the data
// folder, at most 50 entries, one per address. Main thread only.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace orv {

class StreamHistory {
 public:
  static constexpr std::size_t kMaxEntries = 50;

  // (address, station name) pairs, newest first; the name may be empty. The
  // host interface reads them directly.
  std::vector<std::pair<std::string, std::string>> entries;

  // Replaces the list with the file's; a missing or damaged file gives an
  // empty list.
  void load();
  // Hands the whole list to the data files' writer, without waiting on the
  // disk; failures are silent (the next change writes again).
  void save() const;
  // Puts the address first, keeping its old name when `name` is empty, drops
  // the oldest past 50, and saves.
  void add(std::string const& url, std::string const& name);
  // Renames the entries of an address; saves only when a name changed.
  void setName(std::string const& url, std::string const& name);
  // Forgets one entry and saves; an index past the end does nothing.
  void remove(std::size_t index);
};

}  // namespace orv
