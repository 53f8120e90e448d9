// The casino's players: the order kept against a plain list that does the
// same by walking every entry, and what thousands of newcomers cost.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "net/fold_name.h"
#include "net/player_list.h"
#include "net_fixture.h"

namespace orv::test {
namespace {

using net::PlayerInfo;
using net::PlayerList;

// The rule by a walk of the list: what the tree must give.
struct WalkedList {
  std::vector<PlayerInfo> players;
  void join(PlayerInfo p) {
    std::string const key = net::foldName(p.name);
    std::erase_if(players, [&](PlayerInfo const& q) { return net::foldName(q.name) == key; });
    auto at = std::find_if(players.begin(), players.end(),
                           [&](PlayerInfo const& q) { return net::foldName(q.name) > key; });
    players.insert(at, std::move(p));
  }
  void leave(std::string const& name) {
    std::string const key = net::foldName(name);
    std::erase_if(players, [&](PlayerInfo const& q) { return net::foldName(q.name) == key; });
  }
  void rename(std::string const& oldKey, std::string const& newName) {
    std::string const newKey = net::foldName(newName);
    if (newKey != oldKey && std::any_of(players.begin(), players.end(), [&](PlayerInfo const& q) {
          return net::foldName(q.name) == oldKey;
        }))
      leave(newName);
    for (auto& q : players)
      if (net::foldName(q.name) == oldKey) q.name = newName;
  }
};

std::vector<std::string> listedNames(std::vector<PlayerInfo> const& players) {
  std::vector<std::string> out;
  for (auto const& p : players) out.push_back(p.name);
  return out;
}

TEST(PlayerList, KeepsTheOrderOfAWalkThroughEveryChange) {
  std::mt19937 random(7);
  auto name = [&] {
    // Few names in two cases, so that joins replace, leaves find and
    // renames collide.
    std::string n(1 + random() % 2, 'a');
    for (char& c : n) c = static_cast<char>((random() % 2 ? 'a' : 'A') + random() % 6);
    return n;
  };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    PlayerList tree;
    WalkedList plain;
    std::vector<PlayerInfo> snapshot;
    for (int i = 0; i < 12; ++i) snapshot.push_back({name(), false});
    tree.assign(snapshot);
    for (auto const& p : snapshot)
      if (std::none_of(plain.players.begin(), plain.players.end(),
                       [&](PlayerInfo const& q) { return net::foldName(q.name) == net::foldName(p.name); }))
        plain.players.push_back(p);
    ASSERT_EQ(listedNames(tree.list()), listedNames(plain.players));
    for (int step = 0; step < 300; ++step) {
      switch (random() % 4) {
        case 0:
        case 1: {
          PlayerInfo p{name(), random() % 2 == 0};
          tree.join(p);
          plain.join(p);
          break;
        }
        case 2: {
          std::string const n = name();
          tree.leave(n);
          plain.leave(n);
          break;
        }
        default: {
          std::string const oldKey = net::foldName(name());
          std::string const newName = name();
          tree.rename(oldKey, newName);
          plain.rename(oldKey, newName);
          break;
        }
      }
      ASSERT_EQ(listedNames(tree.list()), listedNames(plain.players)) << "step " << step;
      ASSERT_EQ(tree.size(), plain.players.size());
      for (auto const& p : plain.players) ASSERT_TRUE(tree.contains(p.name));
    }
  }
}

// 20,000 newcomers with new names, through the client: each costs a few
// comparisons of folded names (about the height of the tree), where a walk
// of the list cost one per entry, 200 million in all.
TEST_F(NetTest, TwentyThousandNewcomersCostComparisonsByTheLogarithm) {
  signIn("Ann");
  receive({{"t", "casino"}, {"players", nlohmann::json::array({{{"name", "Ann"}}})}});
  client.players.comparisons = 0;
  constexpr int kJoins = 20000;
  for (int i = 0; i < kJoins; ++i) {
    // Names in no order: each goes somewhere in the middle.
    unsigned const scrambled = (static_cast<unsigned>(i) * 2654435761u) % 1000003u;
    receive({{"t", "joined"}, {"name", "P" + std::to_string(scrambled)}, {"quiet", true}});
  }
  EXPECT_EQ(client.players.size(), net::PlayerList::kMaxPlayers);
  EXPECT_TRUE(client.players.contains("Ann"));
  EXPECT_LT(client.players.comparisons, static_cast<std::uint64_t>(kJoins) * 150);
  // Listed in the order of the rule.
  auto const& list = client.players.list();
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](PlayerInfo const& a, PlayerInfo const& b) {
    return net::foldName(a.name) < net::foldName(b.name);
  }));
}

}  // namespace
}  // namespace orv::test
