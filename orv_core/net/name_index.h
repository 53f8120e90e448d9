#pragma once
// Names found by their folded form in one table of slots (open addressing):
// a crowd of thousands is indexed with one allocation, in time that grows
// with the crowd, and looked up without allocating (the voice chat's
// network thread looks up under its lock). The keys live with the caller,
// which hands a way to read the key at an index.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace orv::net {

class NameIndex {
 public:
  NameIndex() = default;  // empty: finds nothing
  // Room for `count` keys.
  explicit NameIndex(std::size_t count) {
    std::size_t size = 16;
    while (size < 2 * count) size *= 2;
    if (count > 0) slots_.assign(size, 0);
  }

  // The index of `key`, or -1.
  template <typename KeyAt>
  int find(std::string_view key, KeyAt const& keyAt) const {
    if (slots_.empty()) return -1;
    std::size_t const mask = slots_.size() - 1;
    for (std::size_t s = std::hash<std::string_view>{}(key) & mask;; s = (s + 1) & mask) {
      std::uint32_t const slot = slots_[s];
      if (slot == 0) return -1;
      if (keyAt(slot - 1) == key) return static_cast<int>(slot - 1);
    }
  }

  // Indexes `key` at `at` unless it is there already; returns the index it
  // has (the first given). At most `count` keys.
  template <typename KeyAt>
  int insert(std::string_view key, int at, KeyAt const& keyAt) {
    std::size_t const mask = slots_.size() - 1;
    for (std::size_t s = std::hash<std::string_view>{}(key) & mask;; s = (s + 1) & mask) {
      std::uint32_t& slot = slots_[s];
      if (slot == 0) {
        slot = static_cast<std::uint32_t>(at) + 1;
        return at;
      }
      if (keyAt(slot - 1) == key) return static_cast<int>(slot - 1);
    }
  }

 private:
  std::vector<std::uint32_t> slots_;  // an index + 1; 0 is empty
};

}  // namespace orv::net
