/*
 * Keeps an ordered list as a treap whose nodes sit in a vector and link by index, with -1 for
 * none. Positions are not stored but follow from subtree counts: split cuts at a position, merge
 * joins two pieces, and both call pull to refresh counts, greatest keys and parent links on the
 * way back up. byKey_ finds a node by folded name and its size is the list's size, so map and tree
 * must change together.
 */
#include "net/player_list.h"

#include <algorithm>
#include <utility>

#include "net/fold_name.h"

namespace orv::net {

bool PlayerList::greater(int a, std::string const& key) {
  ++comparisons;
  return at(a).key > key;
}

// Derives the count and top of t from its children, so they must be right already: callers work
// from the bottom up. The parent of t itself is left to the caller.
void PlayerList::pull(int t) {
  Node& n = at(t);
  n.count = 1 + count(n.left) + count(n.right);
  n.top = t;
  for (int child : {n.left, n.right}) {
    if (child < 0) continue;
    at(child).parent = t;
    int const top = at(child).top;
    if (greater(top, at(n.top).key)) n.top = top;
  }
}

// The first k entries go to a, the rest to b. With 2 entries on the left and k = 4, t goes to a
// and its right subtree still gives 4 - 2 - 1 = 1.
void PlayerList::split(int t, std::uint32_t k, int& a, int& b) {
  if (t < 0) {
    a = b = -1;
    return;
  }
  if (count(at(t).left) >= k) {
    int rest = -1;
    split(at(t).left, k, a, rest);
    at(t).left = rest;
    pull(t);
    b = t;
  } else {
    int first = -1;
    split(at(t).right, k - count(at(t).left) - 1, first, b);
    at(t).right = first;
    pull(t);
    a = t;
  }
  if (a >= 0) at(a).parent = -1;
  if (b >= 0) at(b).parent = -1;
}

// All of a comes before all of b. The root with the higher priority stays on top, which keeps the
// expected depth logarithmic.
int PlayerList::merge(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  if (at(a).priority > at(b).priority) {
    at(a).right = merge(at(a).right, b);
    pull(a);
    at(a).parent = -1;
    return a;
  }
  at(b).left = merge(a, at(b).left);
  pull(b);
  at(b).parent = -1;
  return b;
}

int PlayerList::make(PlayerInfo player, std::string key) {
  // xorshift: priorities only balance the tree, nothing the server sends
  // chooses them.
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  Node node;
  node.info = std::move(player);
  node.key = std::move(key);
  node.priority = seed_;
  int index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
    at(index) = std::move(node);
  } else {
    index = static_cast<int>(nodes_.size());
    // Growth may move the nodes, so hold no Node reference across this call; indices stay valid.
    nodes_.push_back(std::move(node));
  }
  at(index).top = index;
  byKey_[at(index).key] = index;
  return index;
}

// Keys need not be in sorted order, so each subtree's greatest key decides the way. With entries
// b, d, a, f and key c the result is 1, in front of d.
std::uint32_t PlayerList::place(std::string const& key) {
  std::uint32_t position = 0;
  int t = root_;
  while (t >= 0) {
    int const left = at(t).left;
    if (left >= 0 && greater(at(left).top, key)) {
      t = left;
      continue;
    }
    if (greater(t, key)) return position + count(left);
    position += count(left) + 1;
    // Only the root can leave here: a deeper subtree is entered only once its top has proved
    // greater.
    int const right = at(t).right;
    // Nothing on the right sorts after it: the end.
    if (right < 0 || !greater(at(right).top, key)) return count(root_);
    t = right;
  }
  return position;
}

std::uint32_t PlayerList::rank(int t) const {
  auto const& n = [this](int i) -> Node const& { return nodes_[static_cast<std::size_t>(i)]; };
  std::uint32_t r = count(n(t).left);
  while (n(t).parent >= 0) {
    int const p = n(t).parent;
    // Coming up from a right child, the parent and its whole left subtree stand before the entry.
    if (n(p).right == t) r += count(n(p).left) + 1;
    t = p;
  }
  return r;
}

void PlayerList::insertAt(std::uint32_t position, int node) {
  int a = -1;
  int b = -1;
  split(root_, position, a, b);
  root_ = merge(merge(a, node), b);
  stale_ = true;
}

void PlayerList::eraseNode(int node) {
  std::uint32_t const position = rank(node);
  int a = -1;
  int rest = -1;
  int middle = -1;
  int b = -1;
  split(root_, position, a, rest);
  split(rest, 1, middle, b);
  root_ = merge(a, b);
  // Must come before the node is reset, while it still holds its key.
  byKey_.erase(at(node).key);
  at(node) = Node{};
  free_.push_back(node);
  stale_ = true;
}

void PlayerList::assign(std::vector<PlayerInfo> snapshot) {
  clear();
  std::size_t const most = std::min(snapshot.size(), kMaxPlayers);
  nodes_.reserve(most);
  byKey_.reserve(most);
  for (PlayerInfo& player : snapshot) {
    if (size() >= kMaxPlayers) break;
    std::string key = foldName(player.name);
    if (byKey_.contains(key)) continue;
    root_ = merge(root_, make(std::move(player), std::move(key)));
  }
  stale_ = true;
}

bool PlayerList::join(PlayerInfo player) {
  std::string key = foldName(player.name);
  // Erasing before the size check lets a name already listed join again even when the list is
  // full.
  if (auto const found = byKey_.find(key); found != byKey_.end()) eraseNode(found->second);
  if (size() >= kMaxPlayers) return false;
  // The position is taken first because make moves key away.
  std::uint32_t const position = place(key);
  insertAt(position, make(std::move(player), std::move(key)));
  return true;
}

bool PlayerList::leave(std::string const& name) {
  auto const found = byKey_.find(foldName(name));
  if (found == byKey_.end()) return false;
  eraseNode(found->second);
  return true;
}

void PlayerList::rename(std::string const& oldKey, std::string const& newName) {
  auto const found = byKey_.find(oldKey);
  if (found == byKey_.end()) return;
  int const node = found->second;
  std::string newKey = foldName(newName);
  if (newKey != oldKey) {
    // Done before newKey is mapped to node, or eraseNode would drop the new mapping.
    if (auto const other = byKey_.find(newKey); other != byKey_.end()) eraseNode(other->second);
    byKey_.erase(oldKey);
    byKey_[newKey] = node;
  }
  at(node).info.name = newName;
  at(node).key = std::move(newKey);
  // The greatest key of every subtree above it may have changed.
  for (int t = node; t >= 0; t = at(t).parent) pull(t);
  stale_ = true;
}

bool PlayerList::contains(std::string const& name) const { return byKey_.contains(foldName(name)); }

void PlayerList::clear() {
  nodes_.clear();
  free_.clear();
  byKey_.clear();
  root_ = -1;
  shown_.clear();
  stale_ = false;
}

// Rebuilds shown_ although const, so references and iterators from an earlier call last only until
// the first call after a change.
std::vector<PlayerInfo> const& PlayerList::list() const {
  if (!stale_) return shown_;
  stale_ = false;
  shown_.clear();
  shown_.reserve(size());
  // In order, without recursion.
  std::vector<int> path;
  int t = root_;
  while (t >= 0 || !path.empty()) {
    while (t >= 0) {
      path.push_back(t);
      t = nodes_[static_cast<std::size_t>(t)].left;
    }
    t = path.back();
    path.pop_back();
    shown_.push_back(nodes_[static_cast<std::size_t>(t)].info);
    t = nodes_[static_cast<std::size_t>(t)].right;
  }
  return shown_;
}

}  // namespace orv::net
