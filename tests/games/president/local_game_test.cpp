// The local-table record: its limits, the progress and players of a saved
// table, the options it keeps, and opening a new or saved table.

#include <algorithm>

#include "api/orv.h"
#include "base/json.h"
#include "frame/menu_screen.h"
#include "frame/saved_games.h"
#include "games/game_list.h"
#include "games/president/local_game.h"
#include "table_fixture.h"

namespace orv::president::test {
namespace {

using nlohmann::json;
using LocalRecord = TableTest;

TEST_F(LocalRecord, LimitsProgressAndPlayers) {
  LocalGame const game = presidentLocalGame();
  EXPECT_EQ(game.id, "president");
  EXPECT_EQ(game.seats, 7);
  // With the player, three bots make the four seats a new table starts with; up to seven can sit.
  EXPECT_EQ(game.minBots, 3);
  EXPECT_TRUE(game.botsAllowed);

  struct Case {
    char const* record;
    long long progress;
  };
  // The progress is the round, never below 1: round 0 and a record lacking round, game or table
  // all give 1.
  for (Case const& c : std::vector<Case>{{R"({"table":{"game":{"round":0}}})", 1},
                                         {R"({"table":{"game":{"round":1}}})", 1},
                                         {R"({"table":{"game":{"round":5}}})", 5},
                                         {R"({"table":{"game":{}}})", 1},
                                         {R"({"table":{}})", 1},
                                         {"{}", 1}}) {
    EXPECT_EQ(game.progress(json::parse(c.record)), c.progress) << c.record;
  }
  // The first seat is the player's own: the stored "Ann" gives way to the offline name. A seat
  // without a name yields an empty string and keeps its place, and a record without seats still
  // lists the player.
  std::string const me = lang.get("platform.offline_me");
  EXPECT_EQ(game.players(ctx, json::parse(R"({"table":{"game":{"seats":[{"name":"Ann"},{"name":"Bot 1"},
                                                                          {"name":"Bot 2"},{"name":"Bot 3"}]}}})")),
            (std::vector<std::string>{me, "Bot 1", "Bot 2", "Bot 3"}));
  EXPECT_EQ(game.players(ctx, json::parse(R"({"table":{"game":{"seats":[{"name":"Ann"},{}]}}})")),
            (std::vector<std::string>{me, ""}));
  EXPECT_EQ(game.players(ctx, json::parse(R"({"table":{}})")), std::vector<std::string>{me});
}

TEST_F(LocalRecord, TheOptionsMenuKeepsWhatIsValidated) {
  // Only trick is stored; the other three options appear as defaults once the menu writes them.
  stored()["options"] = {{"trick", 1}};
  LocalGame const game = presidentLocalGame();
  ctx.push(game.options(ctx));
  auto& menu = dynamic_cast<MenuScreen&>(*ctx.screens.back());
  EXPECT_EQ(menu.items[0].label(), phrase("president.opt_trick", {Arg("value", lang.get("president.trick_1"))}));
  menu.selected = 4;
  ctx.input(Input{ORV_ACTION_ACTIVATE, true, false});
  // A second Storage loads for itself, so the check sees what was written out and not the values
  // held in memory.
  Storage reread;
  reread.load();
  EXPECT_EQ(reread.game("president")["options"],
            (json{{"trick", 1}, {"first", 0}, {"revolution", false}, {"think_seconds", 0}}));
}

TEST_F(LocalRecord, OpeningANewOrASavedTable) {
  useGameList(&makeGameList);
  LocalGame const game = presidentLocalGame();
  auto parent = std::make_unique<MenuScreen>(nullptr, std::vector<MenuItem>{}, 0);
  // The screen stack takes ownership below; this plain pointer is what open() and popTo() need to
  // name the parent.
  MenuScreen* menu = parent.get();
  ctx.push(std::move(parent));

  Stack s{{{{9, 0}}, {{5, 0}}, {{7, 0}}, {{8, 0}}}};
  s.round = 5;
  localSavedList(ctx, "president").push_back({{"id", 4}, {"table", {{"game", stackedState(s)}}}});
  // A left-over slot that matches no record: opening record 4 must not be misled by it.
  stored()["open"] = {{"slot", 99}};
  spoken();
  game.open(ctx, menu, 4);
  ASSERT_EQ(ctx.screens.size(), 2u);
  EXPECT_EQ(ctx.screens.back()->manualPage, "president");
  EXPECT_EQ(jsonMember(stored(), "open"), nullptr) << "taken by the table's start";
  drain();
  auto said = spoken();
  ASSERT_FALSE(said.empty());
  // The 5 is the saved round, which shows that the record's state was used and not a new deal.
  EXPECT_EQ(said.front(), phrase("president.resumed", {Arg("n", 5)}));

  ctx.popTo(menu);
  // Id 0 asks for a new table, so this entry must not bring record 4 back.
  stored()["open"] = {{"slot", 4}, {"table", json::object()}};
  game.open(ctx, menu, 0);  // a left-over "open" goes
  drain();
  said = spoken();
  EXPECT_NE(std::find(said.begin(), said.end(), phrase("president.start", {Arg("n", 4)})), said.end());

  ctx.popTo(menu);
  game.open(ctx, menu, 77);  // no such record: a new table
  drain();
  said = spoken();
  EXPECT_NE(std::find(said.begin(), said.end(), phrase("president.start", {Arg("n", 4)})), said.end());
}

TEST_F(LocalRecord, LeavingWithTheSavedListFullSaysSoAndKeepsTheTableOpen) {
  useGameList(&makeGameList);
  LocalGame const game = presidentLocalGame();
  auto parent = std::make_unique<MenuScreen>(nullptr, std::vector<MenuItem>{}, 0);
  MenuScreen* menu = parent.get();
  ctx.push(std::move(parent));
  game.open(ctx, menu, 0);
  ASSERT_EQ(ctx.screens.size(), 2u);
  Screen* const table = ctx.screens.back().get();
  auto& list = localSavedList(ctx, "president");
  // The list is filled to its limit of 50 only after the table is open, so the table has no record
  // of its own among them.
  for (int i = 1; i <= 50; ++i) list.push_back({{"id", i}, {"table", json::object()}});
  drain();
  spoken();

  // A question, if one appears, lies on top of the table, so a changed top screen is how it is
  // noticed; item 0 is then chosen.
  auto quit = [&] {
    ASSERT_TRUE(ctx.screens.back()->quitLocal(ctx));
    // A table the full list cannot keep is warned about at once; the
    // question (that it will be lost) comes the second time.
    if (ctx.screens.back().get() != table) dynamic_cast<MenuScreen&>(*ctx.screens.back()).choose(ctx, 0);
  };
  quit();
  ASSERT_EQ(ctx.screens.back().get(), table) << "the table stays open";
  drain();
  auto const said = spoken();
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said[0], phrase("president.local_too_many", {Arg("n", 50)}));
  EXPECT_EQ(said[1], lang.get("platform.leave_unsaved"));

  quit();
  EXPECT_EQ(ctx.screens.back().get(), menu) << "the second time leaves without saving";
  // Still 50: the unsaved table neither joins the list nor pushes out an older entry.
  EXPECT_EQ(localSavedList(ctx, "president").size(), 50u);
}

}  // namespace
}  // namespace orv::president::test
