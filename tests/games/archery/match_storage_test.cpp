// The stored forms of a local match and where a level keeps them: reading
// a damaged match, adopting an interrupted one, and how the local table
// opens, lists and resumes them.

#include <gtest/gtest.h>

#include "archery_fixture.h"
#include "frame/menu_screen.h"
#include "frame/saved_games.h"
#include "games/archery/archery_table.h"
#include "games/archery/local_host.h"
#include "games/archery/match_screen.h"
#include "games/archery/match_state.h"
#include "games/archery/match_storage.h"

namespace orv::test {
namespace {

using archery::loadMatch;
using archery::saveMatch;
using nlohmann::json;

// The stored form of an archer still in the match: an out_round of -1 marks one who has not been
// put out.
json savedArcher(long long account, std::string const& name, int total = 0) {
  return {{"account", account}, {"name", name},           {"alive", true},   {"present", true},
          {"total", total},     {"round_score", 0},       {"out_round", -1}};
}

// Entries of a match's order are indexes into this array, so with these three only 0, 1 and 2 name
// anybody. The bots carry negative accounts.
json threeArchers() { return json::array({savedArcher(1, "You"), savedArcher(-1, "Bot 1"), savedArcher(-2, "Bot 2")}); }

TEST(ArcheryMatchState, ReadsDamagedMatchesWithDefaultsAndClamps) {
  struct Case {
    char const* what;
    json stored;
    int round;
    std::vector<std::size_t> order;
    // current may equal the size of the order, one past its last entry. That is the upper bound
    // here: 9 with an order of two becomes 2, and with an empty order it can only be 0.
    std::size_t current;
    int arrow;
  };
  // The bounds the cases pin down are rounds 0 to 15 and arrows 1 to 3. Order entries are dropped,
  // not clamped: of 0, 7, -1, "x" and 2.5 only 0 is kept, so 2.5 is not rounded down to the valid
  // index 2. The position of the order case matters, because the round trip at the end picks it as
  // cases[5].
  Case const cases[] = {
      {"empty", json::object(), 0, {}, 0, 1},
      {"a round of 20 is the last", {{"round", 20}}, 15, {}, 0, 1},
      {"a negative round is the first", {{"round", -4}}, 0, {}, 0, 1},
      {"arrow 0", {{"arrow", 0}}, 0, {}, 0, 1},
      {"arrow 5", {{"arrow", 5}}, 0, {}, 0, 3},
      {"order entries that name nobody",
       {{"players", threeArchers()}, {"order", json::array({0, 7, -1, "x", 2.5})}},
       0,
       {0},
       0,
       1},
      {"current past the order",
       {{"players", threeArchers()}, {"order", json::array({2, 1})}, {"current", 9}, {"arrow", 3}},
       0,
       {2, 1},
       2,
       3},
      {"a negative current", {{"players", threeArchers()}, {"order", json::array({1})}, {"current", -1}}, 0, {1}, 0, 1},
  };
  for (auto const& c : cases) {
    auto const m = loadMatch(c.stored);
    EXPECT_EQ(m.round, c.round) << c.what;
    EXPECT_EQ(m.order, c.order) << c.what;
    EXPECT_EQ(m.current, c.current) << c.what;
    EXPECT_EQ(m.arrow, c.arrow) << c.what;
  }
  // An archer without members is out, away and scoreless.
  auto const bare = loadMatch({{"players", json::array({json::object()})}});
  ASSERT_EQ(bare.players.size(), 1u);
  EXPECT_EQ(bare.players[0].account, 0);
  EXPECT_FALSE(bare.players[0].alive);
  EXPECT_FALSE(bare.players[0].present);
  EXPECT_EQ(bare.players[0].outRound, -1);
  // What is read back is stored the same way again.
  json const stored = saveMatch(loadMatch(cases[5].stored));
  // The comparison is with the first saved form and not with the damaged input, since loading has
  // already dropped the bad order entries and filled in defaults. A second pass must change
  // nothing more.
  EXPECT_EQ(saveMatch(loadMatch(stored)), stored);
}

class ArcheryStorage : public ArcheryTest {
 protected:
  // A reference into the storage, so tests set up the level by writing through it and clear it by
  // assigning an empty object.
  json& level() { return storage.game("archery"); }
  // Leaves an autosave as if play had stopped in the given round. The slot is the id of the saved
  // entry the match came from, and 0 stands for a match that has none.
  void interrupted(long long slot, int round) {
    json m = {{"players", threeArchers()}, {"round", round}, {"order", {0, 1, 2}}, {"current", 0}, {"arrow", 1}};
    storage.setProgress("archery", {{"match", m}, {"slot", slot}});
  }
  // Appends to the list without clearing it. Each entry gets round 1 and time 1, values that
  // differ from what the tests give an autosave, so a later check can tell which of the two was
  // used or whether an entry was rewritten.
  void savedEntries(std::initializer_list<long long> ids) {
    for (long long id : ids)
      level()["saved"].push_back({{"id", id}, {"when", 1}, {"match", {{"players", threeArchers()}, {"round", 1}, {"order", {0, 1, 2}}}}});
  }
  // Gives null both when no screen is open and when the top one is something other than a match.
  ArcheryOnline* matchOnTop() {
    return ctx.screens.empty() ? nullptr : dynamic_cast<ArcheryOnline*>(ctx.screens.back().get());
  }
  // The cast to LocalHost is unchecked, so this is only for matches opened locally. Without a
  // match it gives -1, which no loaded round can be.
  int roundOnTop() {
    auto* screen = matchOnTop();
    return screen ? static_cast<LocalHost&>(*screen->host).match.round : -1;
  }
};

TEST_F(ArcheryStorage, AdoptFindsOrMakesTheEntry) {
  struct Case {
    char const* what;
    std::initializer_list<long long> ids;
    long long slot;
    long long adopted;
  };
  // An autosave goes back into the entry its slot names. Otherwise it gets a new entry numbered
  // one above the highest id, so 2 and 9 lead to 10 and the gap between them is not filled. A slot
  // of 6 that names nothing is not reused as an id: the empty list starts at 1.
  Case const cases[] = {
      {"no slot, empty list", {}, 0, 1},
      {"a slot that names nothing", {}, 6, 1},
      {"after the highest id", {2, 9}, 0, 10},
      {"into its own entry", {2, 9}, 2, 2},
  };
  for (auto const& c : cases) {
    level() = json::object();
    savedEntries(c.ids);
    interrupted(c.slot, 4);
    EXPECT_EQ(archeryAdopt(ctx, "archery"), c.adopted) << c.what;
    EXPECT_FALSE(storage.hasProgress("archery")) << c.what;
    json const* entry = findSavedMatch(ctx, "archery", c.adopted);
    ASSERT_NE(entry, nullptr) << c.what;
    EXPECT_EQ((*entry)["match"]["round"], 4) << c.what;
    // Entries start with time 1, so the case that adopts into entry 2 shows that the time is
    // renewed along with the match.
    EXPECT_GT((*entry)["when"].get<long long>(), 1) << c.what;
  }

  level() = json::object();
  EXPECT_EQ(archeryAdopt(ctx, "archery"), 0) << "nothing to adopt";
  // Fifty entries fill the list. Adoption then returns 0 and leaves the autosave in place, so the
  // interrupted match is not lost.
  for (long long id = 1; id <= 50; ++id) savedEntries({id});
  interrupted(0, 4);
  EXPECT_EQ(archeryAdopt(ctx, "archery"), 0) << "a full list";
  EXPECT_TRUE(storage.hasProgress("archery"));
}

TEST_F(ArcheryStorage, TheDescriptorDescribesSavedMatches) {
  LocalGame const game = archeryLocalGame("archery_advanced");
  EXPECT_EQ(game.id, "archery_advanced");
  EXPECT_EQ(game.seats, 8);
  EXPECT_EQ(game.minBots, 0);
  EXPECT_TRUE(game.botsAllowed);
  EXPECT_FALSE(game.options);
  json const entry = {{"id", 3}, {"match", {{"players", threeArchers()}, {"round", 4}}}};
  // Rounds are stored from 0 and shown from 1, so the stored 4 gives 5. An entry without a match
  // counts as round 0 and gives 1.
  EXPECT_EQ(game.progress(entry), 5);
  EXPECT_EQ(game.players(ctx, entry), (std::vector<std::string>{"You", "Bot 1", "Bot 2"}));
  EXPECT_EQ(game.progress(json{{"id", 3}}), 1) << "an entry without a match";
  EXPECT_TRUE(game.players(ctx, json{{"id", 3}}).empty());
}

TEST_F(ArcheryStorage, OpeningASavedEntryPrefersItsNewerAutosaveAndKeepsIt) {
  LocalGame const game = archeryLocalGame("archery");
  savedEntries({3});
  interrupted(3, 6);
  game.open(ctx, nullptr, 3);
  // The saved entry is at round 1 and the autosave at 6, so 6 proves that the autosave was opened.
  EXPECT_EQ(roundOnTop(), 6);
  // Nothing is lost when the player leaves before the first arrow.
  EXPECT_TRUE(storage.hasProgress("archery"));
}

TEST_F(ArcheryStorage, OpeningAnotherEntryFirstKeepsTheInterruptedMatch) {
  LocalGame const game = archeryLocalGame("archery");
  savedEntries({3, 4});
  interrupted(4, 6);
  game.open(ctx, nullptr, 3);
  EXPECT_EQ(roundOnTop(), 1);
  EXPECT_FALSE(storage.hasProgress("archery"));
  // The autosave belonged to entry 4, so opening entry 3 first wrote it there, moving that entry
  // from round 1 to 6.
  EXPECT_EQ((*findSavedMatch(ctx, "archery", 4))["match"]["round"], 6);

  game.open(ctx, nullptr, 8);
  EXPECT_EQ(roundOnTop(), 1) << "an id that is not saved opens nothing";
}

TEST_F(ArcheryStorage, ANewTableFirstKeepsTheInterruptedMatch) {
  level()["bots"] = 12;
  interrupted(0, 6);
  // An id of 0 asks for a new table. The interrupted match has slot 0 too, so it is adopted as a
  // new entry before the fresh match starts at round 0.
  archeryLocalGame("archery").open(ctx, nullptr, 0);
  ASSERT_NE(matchOnTop(), nullptr);
  EXPECT_EQ(matchOnTop()->host->players().size(), 8u) << "the bots are limited to seven";
  EXPECT_EQ(roundOnTop(), 0);
  EXPECT_FALSE(storage.hasProgress("archery"));
  ASSERT_EQ(localSavedList(ctx, "archery").size(), 1u);
  EXPECT_EQ(localSavedList(ctx, "archery")[0]["match"]["round"], 6);
}

TEST_F(ArcheryStorage, ResumeContinuesTheAutosaveOrOffersTheTable) {
  interrupted(0, 9);
  auto screen = makeArcheryLocalResume(ctx, "archery", nullptr);
  auto* match = dynamic_cast<ArcheryOnline*>(screen.get());
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(static_cast<LocalHost&>(*match->host).match.round, 9);
  EXPECT_TRUE(storage.hasProgress("archery")) << "until the next autosave replaces it";

  // A slot without a match cannot be resumed, so the table menu comes back instead and the useless
  // autosave is removed.
  storage.setProgress("archery", {{"slot", 2}});
  auto table = makeArcheryLocalResume(ctx, "archery", nullptr);
  EXPECT_NE(dynamic_cast<MenuScreen*>(table.get()), nullptr);
  EXPECT_FALSE(storage.hasProgress("archery"));
}

}  // namespace
}  // namespace orv::test
