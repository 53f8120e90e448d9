/*
 * Tests the menu of a local table, from which a player adds bots, starts or resumes a game and
 * leaves. A fake game records the slot of each opening, while bot counts and saved tables go
 * through the real storage. The tests store what they need, open the table over a parent menu,
 * press keys and check speech, labels and openings. Storing comes first because the table takes up
 * its bot count and its slot when it opens.
 */
#include "frame/local_table.h"

#include <gtest/gtest.h>

#include "api/orv.h"
#include "base/paths.h"
#include "frame/saved_games.h"
#include "game_fakes.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;

class LocalTableTest : public GameFrameTest {
 protected:
  // The numbers are the seats, with the player's own, and the bots needed to start: poker says "1
  // of 10" and "Needs 1".
  LocalGame poker() { return fake.describe("poker", 10, 1, true, true); }
  LocalGame president() { return fake.describe("president", 7, 3, true, true); }
  LocalGame blackjack() { return fake.describe("blackjack", 7, 0, true, true); }
  // One seat, which the player takes, so there is no place for a bot.
  LocalGame hangman() { return fake.describe("hangman", 1, 0, false, true); }
  // The last flag is false here alone, and this is the table without an options item.
  LocalGame archery() { return fake.describe("archery_advanced", 8, 0, true, false); }

  // Slot 0 stands for a new table, another slot for a saved one. The reference returned is good
  // only while the table stays on the stack.
  MenuScreen& openTable(LocalGame game, long long slot = 0) {
    parent = &pushParent("Games");
    ctx.push(makeLocalTable(ctx, std::move(game), parent, slot));
    quiet();
    return top<MenuScreen>();
  }

  // What the key made the table say at once.
  std::string answer(Action key) {
    // Gives only the first thing said after the key, or an empty string for silence.
    quiet();
    press(key);
    drain();
    auto const said = spoken();
    return said.empty() ? std::string() : said.front();
  }

  // Takes any json, so that tests can store counts of the wrong kind or out of range.
  void storeBots(std::string const& id, json value) { storage.game(id)["bots"] = std::move(value); }

  // Reads the file on disk, not the storage in memory, to show what was really saved. Broken text
  // gives a discarded value instead of an exception.
  json savedGamesFile() { return json::parse(readFile(data / "games.json"), nullptr, false); }

  FakeTableGame fake;
  // Set by openTable, so it is null until then, and a second call points it at the new parent.
  CountingMenu* parent = nullptr;
};

TEST_F(LocalTableTest, NewTableMenuTitleAndPages) {
  MenuScreen& table = openTable(poker());
  EXPECT_EQ(labels(table), (Strings{"platform.table_start", "platform.table_options", "Players: 1",
                                    "platform.table_leave"}));
  EXPECT_EQ(table.titleFn(), "Me at poker.name, 1 of 10");
  EXPECT_EQ(table.manualPage, "poker");
  EXPECT_TRUE(table.hostsLocally());
  EXPECT_EQ(table.music(), "Menus/menu_music");

  // Clears the stack for the next table; the reference table must not be used after this.
  ctx.popTo(nullptr);
  EXPECT_EQ(openTable(archery()).manualPage, "archery");
  EXPECT_EQ(labels(top()), (Strings{"platform.table_start", "Players: 1", "platform.table_leave"}))
      << "archery has no options";
}

TEST_F(LocalTableTest, PokerNeedsABotBeforeItStarts) {
  MenuScreen& table = openTable(poker());
  table.selected = 0;
  EXPECT_EQ(answer(actions::Activate), "Needs 1");
  EXPECT_TRUE(fake.opened.empty());

  // The key's bot fills the one place that was missing: player and bot make "2 of 10", and the
  // same start item now opens the game.
  EXPECT_EQ(answer(ORV_ACTION_ADD_BOT), "Bot 1 joins");
  EXPECT_EQ(savedGamesFile()["poker"]["bots"], 1) << "the bot count is saved";
  EXPECT_EQ(table.titleFn(), "Me at poker.name, 2 of 10");
  press(actions::Activate);
  EXPECT_EQ(fake.opened, (std::vector<long long>{0}));
}

TEST_F(LocalTableTest, AStartOpensTheGameAtOnceWhileItsSoundsAreMadeAhead) {
  int asked = 0;
  LocalGame game = blackjack();
  game.ready = [&](Context&) {
    ++asked;
    // The sounds are never ready here, and waitsForSounds is not set, so the start must not wait
    // for them.
    return false;
  };
  MenuScreen& table = openTable(std::move(game));
  EXPECT_GE(asked, 1) << "the sounds are asked for as the table opens";
  table.selected = 0;
  press(actions::Activate);
  EXPECT_EQ(fake.opened, (std::vector<long long>{0})) << "opened by the press, its sounds not ready";
  table.update(ctx, 0.1);
  EXPECT_EQ(fake.opened.size(), 1u) << "opened once";
}

TEST_F(LocalTableTest, AGameThatWaitsForItsSoundsOpensWithTheFrameAfterTheyAreReady) {
  bool ready = false;
  int asked = 0;
  LocalGame game = archery();
  // With this set, the start only notes the wish to play and says that the game is loading; update
  // then opens the game once ready returns true.
  game.waitsForSounds = true;
  game.ready = [&](Context&) {
    ++asked;
    return ready;
  };
  MenuScreen& table = openTable(std::move(game));
  EXPECT_GE(asked, 1) << "the sounds are asked for as the table opens";
  table.selected = 0;
  EXPECT_EQ(answer(actions::Activate), "platform.table_loading");
  table.update(ctx, 0.1);
  EXPECT_TRUE(fake.opened.empty());
  ready = true;
  table.update(ctx, 0.1);
  EXPECT_TRUE(fake.opened.empty()) << "the frame that finds the sounds ready does not start the game too";
  // Kept to show that the opening frame relies on the answer of the frame before it.
  int const asks = asked;
  table.update(ctx, 0.1);
  EXPECT_EQ(fake.opened, (std::vector<long long>{0}));
  EXPECT_EQ(asked, asks) << "the next one opens it without asking again";
  table.update(ctx, 0.1);
  EXPECT_EQ(fake.opened.size(), 1u) << "opened once";
}

TEST_F(LocalTableTest, BotsNeededPerGame) {
  struct Case {
    LocalGame game;
    int bots;
    bool opens;
  };
  // President needs 3 bots, so 2 are refused and 3 are enough. The others need none.
  Case const cases[] = {{president(), 2, false}, {president(), 3, true}, {blackjack(), 0, true},
                        {hangman(), 0, true}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.game.id + " with " + std::to_string(c.bots));
    // The fake is shared by all rows, so openings of the row before must not count.
    fake.opened.clear();
    storeBots(c.game.id, c.bots);
    openTable(c.game);
    press(actions::Activate);
    EXPECT_EQ(fake.opened.size(), c.opens ? 1u : 0u);
    ctx.popTo(nullptr);
  }
}

TEST_F(LocalTableTest, BotKeysStayWithinTheSeats) {
  struct Case {
    json stored;
    Action key;
    std::string said;
  };
  // Blackjack has 7 seats, which leaves 6 for bots. A stored 99 counts as 6, so adding finds the
  // table full and removing names Bot 6. A stored -3 counts as 0, and so do 2.5 and the text "4",
  // which are not whole numbers: the first bot added is Bot 1.
  Case const cases[] = {
      {6, ORV_ACTION_ADD_BOT, "platform.local_table_full"},  {0, ORV_ACTION_REMOVE_BOT, "platform.local_no_bot"},
      {99, ORV_ACTION_ADD_BOT, "platform.local_table_full"}, {99, ORV_ACTION_REMOVE_BOT, "Bot 6 leaves"},
      {-3, ORV_ACTION_REMOVE_BOT, "platform.local_no_bot"},  {-3, ORV_ACTION_ADD_BOT, "Bot 1 joins"},
      {2.5, ORV_ACTION_ADD_BOT, "Bot 1 joins"},              {"4", ORV_ACTION_ADD_BOT, "Bot 1 joins"},
      {3, ORV_ACTION_REMOVE_BOT, "Bot 3 leaves"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.stored.dump() + " key " + std::to_string(c.key));
    storeBots("blackjack", c.stored);
    openTable(blackjack());
    EXPECT_EQ(answer(c.key), c.said);
    ctx.popTo(nullptr);
  }
}

TEST_F(LocalTableTest, HangmanTakesNoBots) {
  // A count left in the storage must not bring bots to a table that takes none.
  storeBots("hangman", 2);
  openTable(hangman());
  EXPECT_EQ(answer(ORV_ACTION_ADD_BOT), "platform.local_no_bots_here");
  EXPECT_EQ(answer(ORV_ACTION_REMOVE_BOT), "platform.local_no_bots_here");
  // The menu has four items, so Last goes to leaving at index 3 and Up to the players at index 2,
  // which must still be selected after Back.
  press(actions::Last);
  press(actions::Up);
  press(actions::Activate);
  EXPECT_EQ(labels(top()), (Strings{"Me"})) << "the players list holds the player alone";
  EXPECT_EQ(top<MenuScreen>().titleFn(), "platform.table_players_title");
  press(actions::Back);
  EXPECT_EQ(top<MenuScreen>().selected, 2u);
}

TEST_F(LocalTableTest, PlayersListNamesTheBots) {
  storeBots("poker", 2);
  openTable(poker());
  top().choose(ctx, 2);
  EXPECT_EQ(labels(top()), (Strings{"Me", "Bot 1", "Bot 2"}));
}

TEST_F(LocalTableTest, GameKeysSayThereIsNoGameAndOtherEventsReachTheMenu) {
  openTable(blackjack());
  // These are keys of a game; the table answers them itself, since no game is running.
  for (Action key : {20, 21, 22, 33}) EXPECT_EQ(answer(key), "platform.table_no_game") << key;
  quiet();
  press(ORV_ACTION_ADD_BOT, true);
  release(ORV_ACTION_ADD_BOT);
  drain();
  EXPECT_TRUE(spoken().empty()) << "repeats and releases are not bot keys";
  // Down is not a key of the table, so it must reach the menu and move from start to options.
  EXPECT_EQ(answer(actions::Down), "platform.table_options");
  top().help(ctx);
  drain();
  EXPECT_EQ(spoken().back(), "platform.local_table_help");
}

TEST_F(LocalTableTest, LeaveAndBackReturnToTheParent) {
  openTable(blackjack());
  top().choose(ctx, 3);
  EXPECT_EQ(ctx.screens.back().get(), parent);

  openTable(blackjack());
  press(actions::Back);
  EXPECT_EQ(ctx.screens.back().get(), parent);
  // Counted for the second parent only, since openTable made a new one.
  EXPECT_EQ(parent->returns, 1);
}

TEST_F(LocalTableTest, OptionsItemPushesTheGameOptions) {
  openTable(blackjack());
  top().choose(ctx, 1);
  EXPECT_EQ(top<MenuScreen>().titleFn(), "Options");
}

// The game saves its table and leaves "lastSlot"; back at the table it is
// that saved table, until the game forgets it.
TEST_F(LocalTableTest, ReturningFromTheGameFollowsItsSavedTable) {
  // Puts a probe on the stack in place of a real game, so that popping it brings the table back as
  // the end of a game would.
  fake.screen = [this](MenuScreen*) { return probe("game"); };
  storeBots("poker", 1);
  MenuScreen& table = openTable(poker());
  press(actions::Activate);
  ASSERT_EQ(top<Probe>().name, "game");

  long long slot = 0;
  // Fills slot with the number of the new entry, and returns the entry to write into.
  json* entry = localSaveSlot(ctx, "poker", slot);
  (*entry)["round"] = 4;
  (*entry)["names"] = {"Ann", "Bob"};
  // What a game leaves behind when it saves. It must be stored before the pop, because the table
  // reads and erases it on its return.
  storage.game("poker")["lastSlot"] = slot;
  ctx.pop();

  EXPECT_FALSE(storage.game("poker").contains("lastSlot"));
  EXPECT_FALSE(savedGamesFile()["poker"].contains("lastSlot")) << "the erasure is saved";
  // Ann, Bob and the player make 3, whatever the stored bot count of 1 says. A saved table offers
  // no options and takes no bots.
  EXPECT_EQ(labels(table), (Strings{"platform.table_resume", "Players: 3", "platform.table_leave"}));
  EXPECT_EQ(table.titleFn(), "Me at poker.name, 3 of 10 round 4");
  EXPECT_EQ(answer(ORV_ACTION_ADD_BOT), "platform.local_saved_players");
  table.selected = 0;
  press(actions::Activate);
  EXPECT_EQ(fake.opened, (std::vector<long long>{0, slot}));

  // Forgotten while the game is on top, so the table finds on its return that its slot is gone. It
  // becomes a new table again with the stored bot: 2 players.
  localForget(ctx, "poker", slot);
  ctx.pop();
  EXPECT_EQ(labels(table), (Strings{"platform.table_start", "platform.table_options", "Players: 2",
                                    "platform.table_leave"}));
  EXPECT_EQ(table.titleFn(), "Me at poker.name, 2 of 10");
}

TEST_F(LocalTableTest, LastSlotOfAnotherKindIsDroppedWithoutEffect) {
  long long slot = 0;
  // A saved table exists, so a wrong value that was taken for a slot could turn the start item
  // into resume.
  localSaveSlot(ctx, "poker", slot);
  for (json value : {json("1"), json(1.5), json(nullptr), json::object()}) {
    storage.game("poker")["lastSlot"] = value;
    MenuScreen& table = openTable(poker());
    // Any screen pushed and popped again is enough to make the table look at lastSlot.
    ctx.push(probe("game"));
    ctx.pop();
    EXPECT_FALSE(storage.game("poker").contains("lastSlot")) << value.dump();
    EXPECT_EQ(labels(table).front(), "platform.table_start") << value.dump();
    ctx.popTo(nullptr);
  }
}

TEST_F(LocalTableTest, SavedTableListsItsOwnPlayers) {
  long long slot = 0;
  // One name makes two players, fewer than a new table of president needs; the saved names decide
  // here.
  json* entry = localSaveSlot(ctx, "president", slot);
  (*entry)["names"] = {"Ann"};
  MenuScreen& table = openTable(president(), slot);
  EXPECT_EQ(labels(table).front(), "platform.table_resume");
  EXPECT_EQ(answer(ORV_ACTION_REMOVE_BOT), "platform.local_saved_players");
  // Without the options item the players are at index 1, not 2.
  table.choose(ctx, 1);
  EXPECT_EQ(labels(top()), (Strings{"Me", "Ann"}));
}

}  // namespace
}  // namespace orv::test
