// The think-time options menu and the record through which the local tables
// open, describe and configure blackjack tables.

#include <gtest/gtest.h>

#include <optional>

#include "frame/game_registry.h"
#include "frame/menu_screen.h"
#include "games/blackjack/local_game.h"
#include "games/blackjack/options.h"
#include "games/game_list.h"
#include "table_fixture.h"

namespace orv {
namespace {

// Drives the blackjack options menu with key input and checks its labels, its speech and the json
// it hands back, then does the same through the record that the local tables use. The menu under
// test sits on the context's screen stack, where top() finds it, and its callback puts the result
// into a shared optional. Each key sent through after() clears the earlier speech first, so the
// lines returned belong to that key alone.
class Options : public test::BlackjackTest {
 protected:
  // Filled by the menu's callback alone, so an empty value proves that nothing was handed over.
  std::optional<nlohmann::json> edited;

  MenuScreen& push(nlohmann::json const& options, int defaultValue) {
    ctx.push(makeBlackjackOptions(ctx, options, defaultValue,
                                  [this](Context&, nlohmann::json const& result) { edited = result; }));
    drain();
    return top();
  }
  // Needs a MenuScreen on top of a stack that is not empty; the result of the cast is not checked
  // before it is dereferenced.
  MenuScreen& top() { return *dynamic_cast<MenuScreen*>(ctx.screens.back().get()); }
  std::string think(int seconds) const {
    return seconds == 0 ? lang.get("blackjack.no_limit") : phrase("blackjack.seconds_n", {Arg("n", seconds)});
  }
  std::string firstLine() { return top().items[0].label(); }
  // What a key on the top screen said.
  std::vector<std::string> after(Action action, bool repeat = false) {
    clearSpoken();
    ctx.input(Input{action, true, repeat});
    drain();
    return spoken();
  }
};

TEST_F(Options, OpensOnAStoredThinkTimeElseOnTheDefault) {
  struct Case {
    nlohmann::json options;
    int defaultValue, shown;
  };
  // A stored time counts only if it is one of those offered: 45 is kept, while 8, 90 and -5 give
  // way to the default. Options that are an array instead of an object do the same.
  std::vector<Case> const cases = {
      {{{"think_seconds", 45}}, 0, 45}, {{{"think_seconds", 8}}, 0, 0},   {{{"think_seconds", 8}}, 30, 30},
      {{{"think_seconds", 90}}, 30, 30}, {{{"think_seconds", -5}}, 0, 0}, {nlohmann::json::array(), 30, 30},
  };
  for (auto const& k : cases) {
    push(k.options, k.defaultValue);
    EXPECT_EQ(firstLine(), phrase("blackjack.opt_think", {Arg("value", think(k.shown))})) << k.options.dump();
    EXPECT_EQ(top().selected, 0u);
    ctx.pop();
  }
}

TEST_F(Options, StepsThroughTheThinkTimesWithoutWrapping) {
  push({{"think_seconds", 0}}, 0);
  EXPECT_EQ(after(36), std::vector<std::string>{think(5)});
  EXPECT_EQ(after(36), std::vector<std::string>{think(7)});
  EXPECT_EQ(after(36), std::vector<std::string>{think(10)});
  EXPECT_EQ(firstLine(), phrase("blackjack.opt_think", {Arg("value", think(10))}));
  // From 10 these three presses pass 7 and 5 and reach 0, the lower end, so the fourth press has
  // nowhere left to go.
  for (int i = 0; i < 3; ++i) after(37);
  EXPECT_EQ(after(37), std::vector<std::string>{think(0)}) << "a fresh press at the end says it again";
  EXPECT_TRUE(after(37, true).empty()) << "a held key at the end is silent";

  ctx.pop();
  push({{"think_seconds", 60}}, 0);
  EXPECT_EQ(after(36), std::vector<std::string>{think(60)});
  EXPECT_TRUE(after(36, true).empty());
}

TEST_F(Options, ValidateHandsOverOnlyTheThinkTimeAndBackDiscards) {
  push({{"think_seconds", 20}, {"other", 1}}, 30);
  after(37);
  ctx.input(Input{actions::Down, true, false});
  ctx.input(Input{actions::Activate, true, false});  // validate
  ASSERT_TRUE(edited);
  // One step down from 20 is 15. The unrelated key passed in with the options must not come back
  // out.
  EXPECT_EQ(*edited, (nlohmann::json{{"think_seconds", 15}}));
  EXPECT_TRUE(ctx.screens.empty());

  edited.reset();
  push({{"think_seconds", 20}}, 30);
  // The last entry restores the default of 30 in the open menu only; nothing is handed over until
  // the validate entry is used.
  ctx.input(Input{actions::Last, true, false});
  EXPECT_EQ(after(actions::Activate), std::vector<std::string>{lang.get("blackjack.opt_defaults_done")});
  EXPECT_EQ(top().items[0].label(), phrase("blackjack.opt_think", {Arg("value", think(30))}));
  ctx.input(Input{actions::Back, true, false});
  EXPECT_FALSE(edited) << "back stores nothing";
  EXPECT_TRUE(ctx.screens.empty());
}

TEST_F(Options, ThePickerSetsTheChosenTime) {
  MenuScreen& menu = push({{"think_seconds", 7}}, 0);
  ctx.input(Input{actions::Activate, true, false});
  ASSERT_EQ(ctx.screens.size(), 2u);
  EXPECT_EQ(top().items.size(), 9u);
  // The times in order begin 0, 5, 7, so the stored 7 is found at index 2.
  EXPECT_EQ(top().selected, 2u) << "opens on the current value";
  ctx.input(Input{actions::Last, true, false});
  ctx.input(Input{actions::Activate, true, false});
  ASSERT_EQ(ctx.screens.size(), 1u);
  // The reference to the first menu stays valid while the picker lies above it, and its label is
  // built anew from the chosen time.
  EXPECT_EQ(menu.items[0].label(), phrase("blackjack.opt_think", {Arg("value", think(60))}));
}

TEST_F(Options, TheLocalRecordStoresOptionsAndDescribesSavedTables) {
  LocalGame const game = blackjackLocalGame();
  EXPECT_EQ(game.id, "blackjack");
  EXPECT_EQ(game.seats, 7);
  EXPECT_EQ(game.minBots, 0);
  EXPECT_TRUE(game.botsAllowed);

  storage.game("blackjack")["options"] = {{"think_seconds", 45}, {"stale", true}};
  ctx.push(game.options(ctx));
  EXPECT_EQ(top().items[0].label(), phrase("blackjack.opt_think", {Arg("value", think(45))}));
  ctx.input(Input{actions::Down, true, false});
  ctx.input(Input{actions::Activate, true, false});
  // Validating writes the options back to storage as a whole, which drops the stale key.
  EXPECT_EQ(storage.game("blackjack")["options"], (nlohmann::json{{"think_seconds", 45}}));

  nlohmann::json const entry = {
      {"id", 4}, {"when", 0}, {"table", {{"hands", 12}, {"bots", {{{"name", "Bot 2"}}, {{"name", "Bot 5"}}}}}}};
  // Progress is the hand being played, one more than the 12 finished; an entry without a table
  // therefore gives 1.
  EXPECT_EQ(game.progress(entry), 13);
  EXPECT_EQ(game.players(ctx, entry), (std::vector<std::string>{lang.get("platform.offline_me"), "Bot 2", "Bot 5"}));
  EXPECT_EQ(game.progress(nlohmann::json::object()), 1);
  EXPECT_EQ(game.players(ctx, nlohmann::json::object()).size(), 1u);
}

TEST_F(Options, OpeningHandsTheSavedTableToTheGame) {
  useGameList(&makeGameList);
  ASSERT_FALSE(games().empty());
  LocalGame const game = blackjackLocalGame();
  auto parent = std::make_unique<MenuScreen>([] { return std::string("table"); }, std::vector<MenuItem>{}, 0);
  MenuScreen* const table = parent.get();
  ctx.push(std::move(parent));

  storage.game("blackjack")["saved"] = {{{"id", 4}, {"when", 0}, {"table", {{"hands", 2}}}}};
  // This leftover request names slot 9, which no saved table has. Opening with 0 must remove it,
  // or the new game could take it for its own.
  storage.game("blackjack")["open"] = {{"slot", 9}};
  game.open(ctx, table, 0);
  EXPECT_FALSE(storage.game("blackjack").contains("open")) << "a new table";
  ASSERT_EQ(ctx.screens.size(), 2u);
  EXPECT_EQ(ctx.screens.back()->title(ctx), lang.get("blackjack.name"));
  ctx.popTo(table);

  // The game takes the saved table as it starts, when its screen is entered.
  clearSpoken();
  game.open(ctx, table, 4);
  EXPECT_FALSE(storage.game("blackjack").contains("open"));
  drain();
  // The saved table has 2 hands behind it, so hearing round 3 shows that its state reached the
  // game and that no new table was begun.
  EXPECT_TRUE(said(phrase("blackjack.online_round", {Arg("n", 3), Arg("bet", 10)})));
}

}  // namespace
}  // namespace orv
