// Whole tournaments with every seat a bot, under every limit rule and table
// size: every move a bot picks is accepted, no chip is made or lost, the
// snapshot survives a round trip at every step, and the places come out
// 1..n. The long runs are for the normal build only.

#include <gtest/gtest.h>

#include <set>

#include "games/poker/bots.h"
#include "poker_fixture.h"

namespace orv::poker {
namespace {

using namespace test;

struct TableKind {
  int seats;
  int limit;
  int maxRaises;
};

// One tournament; seeds vary the run, the checks never depend on them.
void playTournament(TableKind const& run, std::uint32_t seed) {
  SCOPED_TRACE(testing::Message() << "seats " << run.seats << " limit " << run.limit << " raises " << run.maxRaises
                                  << " seed " << seed);
  std::mt19937 rng(seed);
  Settings s;
  s.stack = 400 + 100 * static_cast<std::int64_t>(seed % 7);
  s.small_blind = 5 + seed % 11;
  s.blind_minutes = 1 + static_cast<std::int32_t>(seed % 3);
  s.limit = run.limit;
  s.max_raises = run.maxRaises;
  std::vector<std::pair<std::string, std::int64_t>> players;
  std::vector<Character> characters;
  for (int i = 0; i < run.seats; ++i) {
    players.emplace_back(botName(i + 1), -(i + 1));
    characters.push_back(Character::random(rng));
  }
  Game g;
  ASSERT_TRUE(g.start(s, players, rng));
  std::int64_t const total = s.stack * run.seats;

  auto check = [&] {
    for (auto const& e : g.events) ASSERT_TRUE(e.contains("t")) << e.dump();
    g.events.clear();
    std::int64_t const onTable = chips(g) + (g.street <= 3 ? g.pot() : 0);
    ASSERT_EQ(onTable, total);
    for (auto const& seat : g.seats) ASSERT_GE(seat.stack, 0);
    if (g.street <= 3) {
      ASSERT_GE(g.to_act, 0);
      Seat const& next = g.seats[static_cast<std::size_t>(g.to_act)];
      ASSERT_TRUE(next.in_hand && !next.folded && !next.allin);
    }
    Game copy;
    ASSERT_TRUE(copy.load(g.save()));
    ASSERT_EQ(copy.save(), g.save());
    ASSERT_EQ(copy, g);
    // Play goes on from the restored copy.
    g = std::move(copy);
  };

  int steps = 0;
  while (!g.over && steps < 20000) {
    ++steps;
    if (g.street == 5) {
      g.played += 20;
      if (!g.startHand(rng)) break;
    } else {
      int const seat = g.to_act;
      Move m = decide(g, seat, characters[static_cast<std::size_t>(seat)], rng);
      // Now and then a legal move of another kind, any amount in range.
      if (rng() % 5 == 0) {
        Choices const c = g.options(seat);
        m.kind = static_cast<std::int32_t>(rng() % 4);
        if (m.kind == 2) {
          if (!c.canRaise) {
            m.kind = 1;
          } else {
            m.amount = std::uniform_int_distribution<std::int64_t>(c.minRaiseTo, c.maxRaiseTo)(rng);
          }
        }
        ASSERT_TRUE(g.act(seat, m)) << m.kind << " " << m.amount;
      } else {
        ASSERT_TRUE(g.act(seat, m)) << "bot move " << m.kind << " " << m.amount;
      }
    }
    check();
    if (testing::Test::HasFatalFailure()) return;
  }
  ASSERT_TRUE(g.over);
  std::set<int> places;
  for (auto const& seat : g.seats) places.insert(seat.place);
  ASSERT_EQ(places.size(), static_cast<std::size_t>(run.seats));
  EXPECT_EQ(*places.begin(), 1);
  EXPECT_EQ(*places.rbegin(), run.seats);
  EXPECT_EQ(chips(g), total);
}

TEST(PokerRandomPlay, ShortTournaments) {
  for (int seats : {2, 3, 6})
    playTournament(TableKind{seats, seats % 10, seats % 3}, 100 + static_cast<std::uint32_t>(seats));
}

#if ORV_SANITIZED
TEST(PokerRandomPlay, DISABLED_EveryLimitAndTableSize) {
#else
TEST(PokerRandomPlay, EveryLimitAndTableSize) {
#endif
  std::uint32_t seed = 1;
  for (int limit = 0; limit <= 9; ++limit) {
    for (int seats = 2; seats <= 10; ++seats) {
      playTournament(TableKind{seats, limit, (seats + limit) % 6}, seed++);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace orv::poker
