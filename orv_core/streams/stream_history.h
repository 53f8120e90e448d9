#pragma once
// The internet-radio addresses the player has played or shared, newest
// first, with the name each station gave itself: "streams.json" in the data
// folder, at most 50 entries, one per address. Stations an online table
// played here are kept apart, after them: a table's host can neither push
// out nor reorder the player's own. Main thread only.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace orv {

class StreamHistory {
 public:
  static constexpr std::size_t kMaxEntries = 50;
  static constexpr std::size_t kMaxTableEntries = 5;
  using Entry = std::pair<std::string, std::string>;

  // (address, station name) pairs, newest first; the name may be empty. The
  // host interface reads them directly.
  std::vector<Entry> entries;
  // The stations a table shared that played here, newest first, none also
  // in `entries`; listed after them. The player keeps one by playing it,
  // which moves it to `entries`.
  std::vector<Entry> tableEntries;

  // Both lists, the player's own first; null past the end.
  Entry const* at(std::size_t index) const;
  std::size_t size() const { return entries.size() + tableEntries.size(); }

  // The address the player chose last, listed only once it plays: an
  // address that never played is not offered again.
  std::string chosen;

  // Replaces the list with the file's; a missing or damaged file gives an
  // empty list.
  void load();
  // Hands the whole list to the data files' writer, without waiting on the
  // disk; failures are silent (the next change writes again).
  void save() const;
  // Puts the address first, keeping its old name when `name` is empty, drops
  // the oldest past 50, and saves. A table's entry of the address becomes
  // the player's own.
  void add(std::string const& url, std::string const& name);
  // A station the table shared played: first among the table's entries,
  // the oldest past 5 dropped, and saved; an address of the player's own
  // only takes the name.
  void addFromTable(std::string const& url, std::string const& name);
  // A station started playing under `name`: the address the player chose
  // goes first among their own (the choice then spent), one a table shared
  // joins the table's entries, any other only takes the name.
  void played(std::string const& url, std::string const& name, bool fromTable);
  // Renames the entries of an address; saves only when a name changed.
  void setName(std::string const& url, std::string const& name);
  // Forgets one entry (counted as at() counts) and saves; an index past the
  // end does nothing.
  void remove(std::size_t index);
};

}  // namespace orv
