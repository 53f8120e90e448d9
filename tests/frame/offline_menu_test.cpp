/*
 * Walks the offline menu through its new and saved branches and checks the labels, titles and
 * screen depth on the way, and where a route returns. The fixture fills a small registry with fake
 * games whose callbacks make local tables and saved lists, then pushes the menu built from it.
 * Choosers settle their items when built, so a test writes its saves before pressing into the
 * saved branch. The closing tests check how games are grouped and named, and the fixed lists of
 * the real registry, with no menu at all.
 */
#include "frame/offline_menu.h"

#include <gtest/gtest.h>

#include "frame/game_choices.h"
#include "frame/game_screen.h"
#include "frame/local_table.h"
#include "frame/saved_games.h"
#include "game_fakes.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;

// A registry in the real one's shape: a game in two levels and a game
// played alone ("skill"), a table game for "cards" and one for "casino",
// nothing for "puzzle" or "adventure".
class OfflineMenuTest : public GameFrameTest {
 protected:
  OfflineMenuTest() {
    // The callbacks copy id, since they run after this lambda has returned. Games sharing a group
    // become one choice in the game step, and levelKey labels them in the level step.
    auto level = [&](std::string id, std::string key) {
      GameInfo g = fakeInfo(id, calls);
      g.group = "bow";
      g.levelKey = std::move(key);
      g.online = true;
      g.table = [this, id](Context& ctx, Screen* parent, bool) {
        return makeLocalTable(ctx, fake.describe(id, 8, 0, true, false), parent);
      };
      g.saved = [this, id](Context& ctx, Screen* parent) {
        return makeLocalSaved(ctx, fake.describe(id, 8, 0, true, false), parent);
      };
      g.adopt = [this, id](Context&) { adopted.push_back(id); };
      return g;
    };
    auto tableGame = [&](std::string id, std::string category) {
      GameInfo g = fakeInfo(id, calls);
      g.category = std::move(category);
      g.online = true;
      g.table = [this, id](Context& ctx, Screen* parent, bool) {
        return makeLocalTable(ctx, fake.describe(id, 7, 0, true, true), parent);
      };
      g.saved = [this, id](Context& ctx, Screen* parent) {
        return makeLocalSaved(ctx, fake.describe(id, 7, 0, true, true), parent);
      };
      return g;
    };
    // Tests reach into the registry by position: 1 is bow_hard, 2 is cardgame and 4 is tricks, so
    // new entries belong at the end. The casino game stands ahead of the cards game, which shows
    // that the category order does not come from the registry.
    registry.push_back(level("bow_easy", "platform.level_beginner"));
    registry.push_back(level("bow_hard", "platform.level_advanced"));
    registry.push_back(tableGame("cardgame", "casino"));
    registry.push_back(fakeInfo("sprint", calls));
    registry.push_back(tableGame("tricks", "cards"));
    // Whatever table asks, the screen is that of tricks. The table is passed as parent, so a
    // finished game returns to it.
    fake.screen = [this](MenuScreen* table) { return makeGameScreen(registry[4], IGame::Mode::New, table); };
  }

  MenuScreen& openMenu() {
    auto menu = makeOfflineMenu(ctx, registry);
    // Kept before ownership moves to the context. The pointer may be followed only while the menu
    // is on the stack.
    offline = menu.get();
    ctx.push(std::move(menu));
    quiet();
    return *offline;
  }

  // Looks up the top screen at each call, so its result changes as steps open and close.
  MenuScreen& menu() { return top<MenuScreen>(); }

  void saveOne(std::string const& id) {
    long long slot = 0;
    localSaveSlot(ctx, id, slot);
  }

  std::shared_ptr<GameCalls> calls = std::make_shared<GameCalls>();
  FakeTableGame fake;
  GameList registry;
  Strings adopted;
  MenuScreen* offline = nullptr;
};

TEST_F(OfflineMenuTest, OfflineMenuOffersNewAndSaved) {
  MenuScreen& m = openMenu();
  EXPECT_EQ(m.titleFn(), "platform.games");
  EXPECT_EQ(labels(m), (Strings{"platform.table_create", "platform.saved_title"}));
  EXPECT_TRUE(m.manualPage.empty());
  press(actions::Back);
  EXPECT_TRUE(ctx.screens.empty());
}

TEST_F(OfflineMenuTest, NewBranchWalksCategoriesGamesAndLevels) {
  openMenu();
  press(actions::Activate);
  EXPECT_EQ(menu().titleFn(), "platform.table_choose_category");
  EXPECT_EQ(labels(menu()), (Strings{"platform.category_skill", "platform.category_cards",
                                     "platform.category_casino", "platform.back"}))
      << "fixed category order, categories without games left out";

  press(actions::Activate);
  EXPECT_EQ(menu().titleFn(), "platform.table_choose_game");
  EXPECT_EQ(labels(menu()), (Strings{"bow.game", "sprint.name", "platform.back"}));

  press(actions::Activate);
  EXPECT_EQ(menu().titleFn(), "Level of bow.game");
  EXPECT_EQ(labels(menu()), (Strings{"platform.level_beginner", "platform.level_advanced", "platform.back"}));
  EXPECT_EQ(menu().manualPage, "bow");

  press(actions::Last);
  press(actions::Activate);
  EXPECT_EQ(labels(menu()).front(), "bow.game") << "the back item pops one step";
  press(actions::Back);
  EXPECT_EQ(labels(menu()).front(), "platform.category_skill") << "so does back";
}

TEST_F(OfflineMenuTest, LevelOpensItsOwnTableWhichReturnsToTheOfflineMenu) {
  openMenu();
  press(actions::Activate);  // categories
  press(actions::Activate);  // skill
  press(actions::Activate);  // bow
  press(actions::Down);
  press(actions::Activate);  // advanced
  // The 8 is the number the level callbacks hand to describe(); tableGame() hands it 7.
  EXPECT_EQ(menu().titleFn(), "Me at bow_hard.name, 1 of 8");
  // Offline menu, category, game, level and table make five. One Back then lands on the first of
  // them.
  EXPECT_EQ(ctx.screens.size(), 5u);
  press(actions::Back);
  EXPECT_EQ(ctx.screens.back().get(), offline) << "the chooser steps are popped";
}

TEST_F(OfflineMenuTest, GameWithoutATableStartsAtOnceAndReturnsToTheOfflineMenu) {
  openMenu();
  press(actions::Activate);
  press(actions::Activate);
  press(actions::Down);
  press(actions::Activate);
  EXPECT_EQ(calls->start, 1);
  EXPECT_EQ(calls->mode, IGame::Mode::New);
  EXPECT_EQ(ctx.screens.back()->title(ctx), "sprint.name");
  // The flag takes effect on the next update. With no table between, the game returns straight to
  // the offline menu.
  calls->finish = true;
  ctx.update(0.1);
  EXPECT_EQ(ctx.screens.back().get(), offline);
}

TEST_F(OfflineMenuTest, TableGameStartsItsGameWithTheTableAsParent) {
  openMenu();
  press(actions::Activate);
  press(actions::Down);
  press(actions::Activate);  // cards
  EXPECT_EQ(labels(menu()), (Strings{"tricks.name", "platform.back"}));
  press(actions::Activate);
  // Held now, because menu() would look at the game's screen once it has started.
  MenuScreen& table = menu();
  press(actions::Activate);  // start
  EXPECT_EQ(fake.opened, (std::vector<long long>{0}));
  calls->finish = true;
  ctx.update(0.1);
  EXPECT_EQ(ctx.screens.back().get(), &table);
}

TEST_F(OfflineMenuTest, SavedBranchWithNothingSavedSaysSoAfterAdopting) {
  openMenu();
  press(actions::Down);
  press(actions::Activate);
  EXPECT_EQ(adopted, (Strings{"bow_easy", "bow_hard"}));
  EXPECT_EQ(ctx.screens.back().get(), offline);
  drain();
  EXPECT_EQ(spoken().back(), "platform.saved_none");
}

TEST_F(OfflineMenuTest, AdoptedMatchOpensTheSavedBranch) {
  // Nothing is saved until the menu calls this, so the branch opens only if adoption runs before
  // the search for saved tables.
  registry[1].adopt = [this](Context&) { saveOne("bow_hard"); };
  openMenu();
  press(actions::Down);
  press(actions::Activate);
  EXPECT_EQ(menu().titleFn(), "platform.saved_choose_category");
}

TEST_F(OfflineMenuTest, SavedBranchOffersOnlyWhatHasSavedTables) {
  saveOne("bow_hard");
  saveOne("cardgame");
  storage.game("tricks")["saved"] = json::object();  // of another kind: nothing saved
  openMenu();
  press(actions::Down);
  press(actions::Activate);
  EXPECT_EQ(labels(menu()), (Strings{"platform.category_skill", "platform.category_casino", "platform.back"}));

  press(actions::Activate);
  EXPECT_EQ(menu().titleFn(), "platform.saved_choose_game");
  EXPECT_EQ(labels(menu()), (Strings{"bow.game", "platform.back"})) << "the game without saved tables is left out";
  press(actions::Activate);
  // Only the advanced level has a save, and the level step is still shown with a single level.
  EXPECT_EQ(labels(menu()), (Strings{"platform.level_advanced", "platform.back"}));
  press(actions::Activate);
  EXPECT_EQ(menu().titleFn(), "platform.saved_title");
  EXPECT_EQ(labels(menu()).size(), 2u);
  press(actions::Last);
  press(actions::Activate);
  EXPECT_EQ(labels(menu()), (Strings{"platform.level_advanced", "platform.back"}));
}

TEST_F(OfflineMenuTest, SavedListThatCannotBeMadeSaysNoneWhenChosen) {
  saveOne("cardgame");
  // The save in storage gets the game listed, and the failure appears only when the list is made.
  // The null screen must not be pushed, so the depth stays the same.
  registry[2].saved = [](Context&, Screen*) { return std::unique_ptr<Screen>(); };
  openMenu();
  press(actions::Down);
  press(actions::Activate);
  press(actions::Activate);  // casino
  std::size_t const depth = ctx.screens.size();
  quiet();
  press(actions::Activate);  // cardgame
  EXPECT_EQ(ctx.screens.size(), depth);
  drain();
  EXPECT_EQ(spoken(), (Strings{"platform.saved_none"}));
}

TEST_F(OfflineMenuTest, ChooserDecidesItsItemsWhenBuilt) {
  saveOne("cardgame");
  openMenu();
  press(actions::Down);
  press(actions::Activate);
  // Slot 1 is the one saveOne() made. The open step keeps its casino line, while the next step is
  // filtered on opening and finds nothing.
  localForget(ctx, "cardgame", 1);
  EXPECT_EQ(labels(menu()), (Strings{"platform.category_casino", "platform.back"}));
  press(actions::Activate);
  EXPECT_EQ(labels(menu()), (Strings{"platform.back"})) << "a step whose filter leaves nothing";
}

TEST(GameChoices, GroupsOnceInRegistryOrderAndFiltersOnline) {
  GameList list;
  auto add = [&](std::string id, std::string category, std::string group, bool online) {
    GameInfo g;
    g.id = std::move(id);
    g.category = std::move(category);
    g.group = std::move(group);
    g.online = online;
    list.push_back(std::move(g));
  };
  add("bow_easy", "skill", "bow", true);
  add("bow_hard", "skill", "bow", true);
  add("tricks", "cards", "", true);
  add("sprint", "skill", "", false);
  // Added after other games, yet it joins the bow choice already made by the first level, so no
  // second "bow" appears.
  add("bow_hardest", "skill", "bow", true);

  auto names = [](std::vector<GameChoice> const& choices) {
    std::vector<std::pair<std::string, bool>> out;
    for (auto const& c : choices) out.emplace_back(c.name, c.grouped);
    return out;
  };
  using Named = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(names(gameChoices(list, "skill", false)), (Named{{"bow", true}, {"sprint", false}}));
  EXPECT_EQ(names(gameChoices(list, "skill", true)), (Named{{"bow", true}}));
  EXPECT_EQ(names(gameChoices(list, "cards", false)), (Named{{"tricks", false}}));
  EXPECT_TRUE(gameChoices(list, "adventure", false).empty());
}

TEST(GameChoices, NameIsTheGroupsGameOrTheGamesName) {
  Lang lang;
  EXPECT_EQ(gameChoiceName(lang, {"archery", true}), "archery.game");
  EXPECT_EQ(gameChoiceName(lang, {"poker", false}), "poker.name");
}

TEST(GameRegistry, FixedListsAndTableMatches) {
  EXPECT_EQ(&games(), &games());
  EXPECT_EQ(gameCategories(), (Strings{"skill", "cards", "casino", "puzzle", "adventure"}));
  for (std::string id : {"poker", "president", "hangman"}) EXPECT_TRUE(isTableMatch(id)) << id;
  // Matching is exact: a capital letter, a trailing space or an empty id is refused.
  for (std::string id : {"blackjack", "archery", "Poker", "poker ", "", "hen_sprint"})
    EXPECT_FALSE(isTableMatch(id)) << id;
  for (auto const& game : games()) {
    EXPECT_TRUE(game.make) << game.id;
    // begin() and end() come from separate calls, so gameCategories() has to return a reference to
    // one list for these iterators to be comparable.
    EXPECT_NE(std::find(gameCategories().begin(), gameCategories().end(), game.category),
              gameCategories().end())
        << game.id;
  }
}

}  // namespace
}  // namespace orv::test
