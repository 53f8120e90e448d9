#pragma once
// What the client's records of the server's messages hold in memory, in
// bytes: each string's own buffer and each record's size. A count, not a
// measure of the allocator: it bounds the lists the client keeps, and lets a
// test or a benchmark tell what a flood left behind without timing memory.

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "net/message_reader.h"
#include "net/player_list.h"
#include "net/records.h"

namespace orv::net {

inline std::size_t keptBytes(std::string const& s) { return sizeof s + (s.capacity() > 15 ? s.capacity() : 0); }
std::size_t keptBytes(ChatLine const& line);
// A parsed message: each value, each object member's key and tree node,
// each string's buffer and each list's room.
std::size_t keptBytes(nlohmann::json const& value);
std::size_t keptBytes(TableInfo const& table);
std::size_t keptBytes(FriendInfo const& info);
std::size_t keptBytes(AccountInfo const& info);
std::size_t keptBytes(ConversationInfo const& info);
std::size_t keptBytes(ReportInfo const& info);
std::size_t keptBytes(SavedGameInfo const& info);
std::size_t keptBytes(GameEvent const& event);
std::size_t keptBytes(CasinoEvent const& event);
std::size_t keptBytes(Reply const& reply);
// Each entry's name, its folded key and its node.
std::size_t keptBytes(PlayerList const& players);

template <typename T>
std::size_t keptBytes(std::vector<T> const& list) {
  std::size_t n = sizeof list + (list.capacity() - list.size()) * sizeof(T);
  for (T const& item : list) n += keptBytes(item);
  return n;
}

template <typename T>
std::size_t keptBytes(std::deque<T> const& list) {
  std::size_t n = sizeof list;
  for (T const& item : list) n += keptBytes(item);
  return n;
}

template <typename K, typename T>
std::size_t keptBytes(std::map<K, T> const& map) {
  std::size_t n = sizeof map;
  for (auto const& [key, value] : map) n += 4 * sizeof(void*) + keptBytes(key) + keptBytes(value);
  return n;
}

}  // namespace orv::net

namespace orv::net {

// The most bytes one list of the server's kept whole may hold (tables,
// friends, requests, accounts, reports, saved games), besides its bound in
// entries.
inline constexpr std::size_t kMaxListBytes = 2 * 1024 * 1024;

// Cuts the list from its end to at most `bound` bytes and gives back what it
// held; logs the cut under `key` (notes it in `cuts` when given).
template <typename T>
void keepWithin(std::vector<T>& list, std::string_view key, ListCuts* cuts = nullptr,
                std::size_t bound = kMaxListBytes) {
  std::size_t n = sizeof list;
  std::size_t keep = 0;
  for (; keep < list.size(); ++keep) {
    n += keptBytes(list[keep]);
    if (n > bound) break;
  }
  if (keep == list.size()) return;
  noteListCut(key, keep, list.size() - keep, cuts);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(keep), list.end());
  list.shrink_to_fit();
}

// Keeps the last `count` items of a list sent oldest first.
template <typename List>
void keepLast(List& list, std::size_t count) {
  if (list.size() > count) list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(count));
}

}  // namespace orv::net
