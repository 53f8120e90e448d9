#pragma once
// The players in the casino, in the order the client shows them: the
// snapshot's order as sent, each newcomer before the first entry, counted
// from the front, whose folded name sorts after its own. A server may send
// thousands of comings and goings, so each costs a few steps of a balanced
// tree (a treap over the list's order that knows the greatest folded name
// of each subtree) and a look-up by folded name, never a walk of the list.
// The list is bounded: past kMaxPlayers a newcomer is not listed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/records.h"

namespace orv::net {

class PlayerList {
 public:
  static constexpr std::size_t kMaxPlayers = 5000;

  // Replaces the list by a snapshot, in its order. A folded name met again
  // replaces nothing (the first stays); past the bound the rest is left out.
  void assign(std::vector<PlayerInfo> snapshot);
  // The entry of the same folded name goes, then the newcomer comes in by
  // the rule above. False when the list is full and it was not listed.
  bool join(PlayerInfo player);
  // False when no entry has that folded name.
  bool leave(std::string const& name);
  // The entry whose folded name is `oldKey` takes `newName`, where it is;
  // another entry that had the new folded name goes.
  void rename(std::string const& oldKey, std::string const& newName);
  bool contains(std::string const& name) const;
  void clear();

  std::size_t size() const { return byKey_.size(); }
  bool empty() const { return byKey_.empty(); }
  // The entries in order; built again only after a change.
  std::vector<PlayerInfo> const& list() const;
  std::vector<PlayerInfo>::const_iterator begin() const { return list().begin(); }
  std::vector<PlayerInfo>::const_iterator end() const { return list().end(); }

  // Folded names compared so far: what a change costs, counted.
  std::uint64_t comparisons = 0;

 private:
  struct Node {
    PlayerInfo info;
    std::string key;  // the folded name
    std::uint32_t priority = 0;
    std::uint32_t count = 1;  // entries in the subtree
    int left = -1;
    int right = -1;
    int parent = -1;
    int top = -1;  // the entry of the subtree with the greatest key
  };

  bool greater(int a, std::string const& key);
  std::uint32_t count(int t) const { return t < 0 ? 0 : nodes_[static_cast<std::size_t>(t)].count; }
  Node& at(int t) { return nodes_[static_cast<std::size_t>(t)]; }
  void pull(int t);
  void split(int t, std::uint32_t k, int& a, int& b);
  int merge(int a, int b);
  int make(PlayerInfo player, std::string key);
  // Where an entry of `key` comes in: the index of the first entry whose
  // key sorts after it, or the size.
  std::uint32_t place(std::string const& key);
  std::uint32_t rank(int t) const;
  void insertAt(std::uint32_t position, int node);
  void eraseNode(int node);

  std::vector<Node> nodes_;
  std::vector<int> free_;
  std::unordered_map<std::string, int> byKey_;
  int root_ = -1;
  std::uint32_t seed_ = 0x9e3779b9u;
  mutable std::vector<PlayerInfo> shown_;
  mutable bool stale_ = false;
};

}  // namespace orv::net
