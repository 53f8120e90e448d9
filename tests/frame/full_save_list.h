#pragma once
// One scenario for every game that saves its tables, run by each game's test
// program over the real game list and phrases: with the list of saved tables
// full, leaving is warned about first, asked about as a table that will be
// lost, and a table deleted from the pause menu's list lets the save go
// through; leaving without saving keeps the list as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/storage.h"
#include "frame/game_registry.h"
#include "frame/game_screen.h"
#include "frame/menu_screen.h"
#include "frame/saved_games.h"
#include "frame_fixture.h"
#include "games/game_list.h"

namespace orv::test {

class FullSaveListTest : public FrameTest {
 protected:
  FullSaveListTest() : FrameTest(Resources::Build) {
    ctx.storage = &storage;
    useGameList(&makeGameList);
  }

  GameInfo const& entry(std::string const& id) {
    for (auto const& g : games())
      if (g.id == id) return g;
    ADD_FAILURE() << "no game " << id;
    return games().front();
  }

  // Fills the game's saved list with `count` tables that hold nothing.
  void fill(std::string const& id, int count = kMostSavedTables) {
    auto& list = localSavedList(ctx, id);
    for (int i = 1; i <= count; ++i) list.push_back({{"id", i}, {"when", 0}, {"table", nlohmann::json::object()}});
  }

  // A parent menu, then the game's screen started over it and played for a
  // few frames, so that it has something to save.
  Screen& open(GameInfo const& info) {
    auto menu = std::make_unique<MenuScreen>([] { return std::string("Games"); }, std::vector<MenuItem>{}, 0);
    parent = menu.get();
    ctx.push(std::move(menu));
    ctx.push(makeGameScreen(info, IGame::Mode::New, parent));
    game = ctx.screens.back().get();
    frames(40);
    return *game;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      ctx.update(0.1);
      drain();
    }
  }

  MenuScreen& topMenu() {
    auto* menu = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
    EXPECT_NE(menu, nullptr);
    return *menu;
  }

  static std::vector<std::string> labels(MenuScreen& m) {
    std::vector<std::string> out;
    for (auto const& item : m.items) out.push_back(item.label());
    return out;
  }

  // Chooses the item labelled `label` of the menu on top.
  void choose(std::string const& label) {
    MenuScreen& m = topMenu();
    auto const all = labels(m);
    auto const at = std::find(all.begin(), all.end(), label);
    ASSERT_NE(at, all.end()) << label;
    m.choose(ctx, static_cast<std::size_t>(at - all.begin()));
  }

  // The leave key's answer: the warning, spoken, the game still on top.
  void expectWarning(std::string const& id) {
    clearSpoken();
    ASSERT_TRUE(game->quitLocal(ctx));
    drain();
    ASSERT_EQ(ctx.screens.back().get(), game) << "the game stays open";
    EXPECT_TRUE(said(phrase(id + ".local_too_many", {Arg("n", kMostSavedTables)})));
    EXPECT_TRUE(said(phrase("platform.leave_unsaved")));
  }

  // A full list, the warning, the question that tells the table is lost,
  // then a table deleted from the pause menu and the save that goes through.
  void makeRoomAndSave(std::string const& id, std::string const& keptQuestion) {
    GameInfo const& info = entry(id);
    fill(id);
    open(info);
    expectWarning(id);

    ASSERT_TRUE(game->quitLocal(ctx));
    EXPECT_EQ(topMenu().titleFn(), phrase("platform.ask_leave_lost"));
    choose(phrase("platform.no"));
    ASSERT_EQ(ctx.screens.back().get(), game);

    keyOnTop(actions::Back);
    choose(phrase("platform.saved_title"));
    EXPECT_EQ(topMenu().titleFn(), phrase("platform.saved_title"));
    topMenu().choose(ctx, 0);
    choose(phrase("platform.yes"));
    EXPECT_EQ(localSavedList(ctx, id).size(), static_cast<std::size_t>(kMostSavedTables - 1));
    keyOnTop(actions::Back);  // the list goes back to the game, as its help says
    ASSERT_EQ(ctx.screens.back().get(), game) << "back at the table";

    ASSERT_TRUE(game->quitLocal(ctx));
    EXPECT_EQ(topMenu().titleFn(), phrase(keptQuestion));
    choose(phrase("platform.yes"));
    frames(30);
    EXPECT_EQ(ctx.screens.back().get(), parent) << "left";
    auto const& list = localSavedList(ctx, id);
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kMostSavedTables));
    auto const& saved = list.back();
    EXPECT_GT(saved["id"].get<long long>(), kMostSavedTables) << "a new record";
    EXPECT_FALSE(saved["table"].empty());
  }

  // A full list, the warning, the lost-table question answered yes: the game
  // leaves and the list is as it was.
  void leaveUnsaved(std::string const& id) {
    GameInfo const& info = entry(id);
    fill(id);
    open(info);
    expectWarning(id);
    ASSERT_TRUE(game->quitLocal(ctx));
    EXPECT_EQ(topMenu().titleFn(), phrase("platform.ask_leave_lost"));
    choose(phrase("platform.yes"));
    frames(30);
    EXPECT_EQ(ctx.screens.back().get(), parent) << "left";
    auto const& list = localSavedList(ctx, id);
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kMostSavedTables));
    EXPECT_EQ(list.back()["id"], kMostSavedTables) << "nothing added";
    EXPECT_FALSE(storage.game(id).contains("lastSlot"));
  }

  Storage storage;
  MenuScreen* parent = nullptr;
  Screen* game = nullptr;
};

}  // namespace orv::test
