/*
 * Checks the saved tables kept for each game as a JSON array in the storage: how slots and ids are
 * handed out, how entries are forgotten, how their age is counted, and how the menu screen lists,
 * opens and deletes them. The helpers write entries straight into the array that localSavedList
 * gives, so the tests and the functions under test work on the same data. Tests of the screen
 * store entries first, then open the list above a parent menu, send key presses, and check the
 * screen stack, the remaining ids and the spoken text.
 */
#include "frame/saved_games.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "api/orv.h"
#include "game_fakes.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;

long long nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The 1 overwrites a TZ that is already set, and tzset makes the C library take up the new value.
// The zone stays set for the process, so a test whose result depends on it must set its own.
void setZone(char const* tz) {
  setenv("TZ", tz, 1);
  tzset();
}

class SavedGamesTest : public GameFrameTest {
 protected:
  // Entries with the given ids, saved now.
  void saveIds(std::string const& id, std::vector<long long> const& ids) {
    for (long long wanted : ids) localSavedList(ctx, id).push_back({{"id", wanted}, {"when", nowSeconds()}});
  }

  std::vector<long long> ids(std::string const& id) {
    std::vector<long long> out;
    for (auto const& e : localSavedList(ctx, id)) out.push_back(e["id"].get<long long>());
    return out;
  }

  // Slot 0 asks for a new entry; the id chosen is written back through the reference.
  long long newSlot(std::string const& id) {
    long long slot = 0;
    EXPECT_NE(localSaveSlot(ctx, id, slot), nullptr);
    return slot;
  }

  // Needs at least one stored entry for the game, because makeLocalSaved gives null for an empty
  // list. The returned reference is good only while the list is on the screen stack.
  MenuScreen& openList(LocalGame game) {
    parent = &pushParent("Games");
    auto list = makeLocalSaved(ctx, std::move(game), parent);
    EXPECT_NE(list, nullptr);
    ctx.push(std::move(list));
    quiet();
    return top<MenuScreen>();
  }

  FakeTableGame fake;
  // Set by openList; tests compare the top screen with it to see that the list is gone.
  CountingMenu* parent = nullptr;
};

TEST_F(SavedGamesTest, NewIdsFollowTheHighestAndAreReusedOnlyAtTheTop) {
  EXPECT_EQ(newSlot("poker"), 1);
  localForget(ctx, "poker", 1);
  // A new id is the highest plus one, so 1, 2, 7 give 8 and the gap from 3 to 6 stays unused. Once
  // 8 is forgotten, 7 is the highest again and 8 comes back.
  saveIds("poker", {1, 2, 7});
  EXPECT_EQ(newSlot("poker"), 8);
  localForget(ctx, "poker", 8);
  EXPECT_EQ(newSlot("poker"), 8);
  EXPECT_EQ(ids("poker"), (std::vector<long long>{1, 2, 7, 8}));
}

TEST_F(SavedGamesTest, ExistingEntriesAreFoundAndUnknownSlotsGetANewOne) {
  saveIds("poker", {1, 2, 7});
  long long slot = 2;
  json* entry = localSaveSlot(ctx, "poker", slot);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(slot, 2);
  // The pointer leads into the stored array itself, not to a copy, so what a caller writes through
  // it lands in the storage.
  EXPECT_EQ(&(*entry), &localSavedList(ctx, "poker")[1]);
  EXPECT_EQ(findSaved(ctx, "poker", 7), &localSavedList(ctx, "poker")[2]);
  EXPECT_EQ(findSaved(ctx, "poker", 5), nullptr);

  // Id 5 is not in the list, so the slot is changed to 7 + 1 = 8, and the new entry holds nothing
  // but its id.
  slot = 5;
  entry = localSaveSlot(ctx, "poker", slot);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(slot, 8);
  EXPECT_EQ(*entry, (json{{"id", 8}}));
}

TEST_F(SavedGamesTest, AFullListRefusesNewEntriesButNotOldOnes) {
  // Fifty entries fill the list. A refusal returns null and leaves the slot as it was, both for 0
  // and for the unknown 99, while the existing 12 is still found.
  std::vector<long long> fifty;
  for (long long i = 1; i <= 50; ++i) fifty.push_back(i);
  saveIds("hangman", fifty);
  long long slot = 0;
  EXPECT_EQ(localSaveSlot(ctx, "hangman", slot), nullptr);
  EXPECT_EQ(slot, 0);
  slot = 99;
  EXPECT_EQ(localSaveSlot(ctx, "hangman", slot), nullptr);
  EXPECT_EQ(slot, 99);
  slot = 12;
  ASSERT_NE(localSaveSlot(ctx, "hangman", slot), nullptr);
  EXPECT_EQ(slot, 12);
}

TEST_F(SavedGamesTest, ListOfAnotherKindCountsAsEmpty) {
  for (json bad : {json(nullptr), json(3), json("x"), json::object({{"id", 1}})}) {
    storage.game("poker")["saved"] = bad;
    EXPECT_TRUE(localSavedList(ctx, "poker").is_array()) << bad.dump();
    EXPECT_TRUE(localSavedList(ctx, "poker").empty()) << bad.dump();
  }
  // Highest plus one would overflow here, so the entry is refused although the list is far from
  // full.
  storage.game("poker")["saved"] = json::array({{{"id", std::numeric_limits<long long>::max()}}});
  long long slot = 0;
  EXPECT_EQ(localSaveSlot(ctx, "poker", slot), nullptr) << "no id above the largest";
}

TEST_F(SavedGamesTest, ForgettingSavesTheStorage) {
  saveIds("poker", {1, 2});
  // No entry has id 3, yet the call still writes the file, which the next line reads back.
  localForget(ctx, "poker", 3);
  auto file = json::parse(readFile(data / "games.json"), nullptr, false);
  EXPECT_EQ(file["poker"]["saved"].size(), 2u) << "written even when nothing was removed";
  localForget(ctx, "poker", 1);
  file = json::parse(readFile(data / "games.json"), nullptr, false);
  // The time came from the clock, so the expected value is taken from the list in memory.
  EXPECT_EQ(file["poker"]["saved"], (json::array({{{"id", 2}, {"when", localSavedList(ctx, "poker")[0]["when"]}}})));
}

TEST_F(SavedGamesTest, PlayerAwayFromTheServerIsTheOfflineName) { EXPECT_EQ(localPlayerName(ctx), "Me"); }

// A table's age counts the player's own calendar days.
TEST_F(SavedGamesTest, AgeCountsLocalCalendarDays) {
  long long const day = 86400;
  long long const d = 20000 * day;  // a midnight UTC
  struct Case {
    char const* zone;
    long long then, now, days;
  };
  // POSIX zone strings count the offset westwards: "XXX-2" is two hours ahead of UTC and "XXX+5"
  // five behind. What counts is midnights crossed, not hours passed, so one hour can make a day
  // and two hours across UTC midnight none.
  for (auto const& c : {
           Case{"UTC0", d + 23 * 3600 + 59 * 60, d + day, 1},     // 23:59, then midnight
           Case{"UTC0", d, d + day - 1, 0},                       // all one day
           Case{"UTC0", 0, d, 20000},                             // no "when": 1970
           Case{"XXX-2", d + 21 * 3600 + 30 * 60, d + 22 * 3600 + 30 * 60, 1},  // 23:30 to 00:30 at UTC+2
           Case{"XXX-2", d + 23 * 3600, d + day + 3600, 0},       // 01:00 to 03:00, the same local day
           Case{"XXX+5", d + 3600, d + 6 * 3600, 1},              // 20:00 to 01:00 at UTC-5
           Case{"UTC0", d + day, d, -1},                          // from the future
       }) {
    setZone(c.zone);
    EXPECT_EQ(calendarDaysBetween(c.then, c.now), c.days) << c.zone << " " << c.then << " " << c.now;
  }
}

TEST_F(SavedGamesTest, NoListWithoutSavedTables) {
  EXPECT_EQ(makeLocalSaved(ctx, fake.describe("poker", 10, 1, true, true), nullptr), nullptr);
}

TEST_F(SavedGamesTest, ListLinesTellGameProgressPlayersAndAge) {
  setZone("UTC0");
  long long const now = nowSeconds();
  // The second entry has no names, so its line leaves out the "with" part. UTC has no clock
  // changes, so 3 * 86400 seconds is three calendar days at any time of day.
  localSavedList(ctx, "poker") = json::array({
      {{"id", 3}, {"when", now}, {"round", 2}, {"names", {"Ann", "Bob"}}},
      {{"id", 5}, {"when", now - 3 * 86400}, {"round", 7}},
  });
  MenuScreen& list = openList(fake.describe("poker", 10, 1, true, true));
  EXPECT_EQ(list.titleFn(), "platform.saved_title");
  EXPECT_EQ(list.manualPage, "poker");
  // Only the others are named: the reader is not "with" themself.
  EXPECT_EQ(labels(list), (Strings{"poker.name round 2, with Ann, Bob, platform.saved_today",
                                   "poker.name round 7, 3 days ago", "platform.back"}));
  list.help(ctx);
  drain();
  EXPECT_EQ(spoken(), (Strings{"platform.local_saved_help"}));
}

TEST_F(SavedGamesTest, OpeningAnEntryReplacesTheListWithItsTable) {
  saveIds("archery", {4});
  openList(fake.describe("archery", 8, 0, true, false));
  EXPECT_EQ(top().manualPage, "archery");
  press(actions::Activate);
  // The parent and the table's menu; a list still open beneath would make three, and Back would
  // return to it instead of the parent.
  EXPECT_EQ(ctx.screens.size(), 2u) << "the table took the list's place";
  EXPECT_EQ(labels(top()).front(), "platform.table_resume");
  press(actions::Activate);
  EXPECT_EQ(fake.opened, (std::vector<long long>{4}));
  press(actions::Back);
  EXPECT_EQ(ctx.screens.back().get(), parent);
}

TEST_F(SavedGamesTest, DeletingOneOfSeveralKeepsTheList) {
  saveIds("poker", {1, 2});
  MenuScreen& list = openList(fake.describe("poker", 10, 1, true, true));
  press(actions::Down);
  quiet();
  press(ORV_ACTION_DELETE);
  auto& dialog = top<MenuScreen>();
  ASSERT_TRUE(dialog.dialog);
  // The dialog opens on item 1, while item 0 is the one that deletes, as the choose call below
  // shows.
  EXPECT_EQ(dialog.selected, 1u);
  EXPECT_EQ(dialog.titleFn(), "Delete poker.name round 1, platform.saved_today?");

  press(actions::Back);
  EXPECT_EQ(ids("poker"), (std::vector<long long>{1, 2})) << "back keeps it";

  press(ORV_ACTION_DELETE);
  top().choose(ctx, 0);
  EXPECT_EQ(ctx.screens.back().get(), &list);
  EXPECT_EQ(ids("poker"), (std::vector<long long>{1}));
  // Two tables and the back item were three; without id 2, index 1 is now the back item.
  EXPECT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.selected, 1u) << "kept, within the shorter list";
  drain();
  EXPECT_EQ(spoken().front(), "platform.saved_deleted");
}

TEST_F(SavedGamesTest, DeletingTheLastReturnsToTheMenuBelow) {
  saveIds("poker", {1});
  openList(fake.describe("poker", 10, 1, true, true));
  press(ORV_ACTION_DELETE);
  top().choose(ctx, 0);
  EXPECT_EQ(ctx.screens.back().get(), parent);
  EXPECT_TRUE(localSavedList(ctx, "poker").empty());
  drain();
  // Both messages arrive as one spoken text, the deletion first.
  EXPECT_EQ(spoken().front(), "platform.saved_deleted platform.saved_none");
}

TEST_F(SavedGamesTest, DeleteKeyOnBackDoesNothingSpecial) {
  saveIds("poker", {1});
  MenuScreen& list = openList(fake.describe("poker", 10, 1, true, true));
  // Moves to the back item, which stands for no saved table, so the delete key opens no dialog and
  // the entry stays.
  press(actions::Last);
  press(ORV_ACTION_DELETE);
  press(ORV_ACTION_DELETE, true);
  EXPECT_EQ(ctx.screens.back().get(), &list);
  EXPECT_EQ(ids("poker"), (std::vector<long long>{1}));
}

}  // namespace
}  // namespace orv::test
