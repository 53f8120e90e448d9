// Archery's matches under the full list of saved matches, told as truly as
// the card tables' are: leaving is warned about first (with the way to make
// room), asked about as a match that will be lost, and a match deleted from
// the pause menu's list lets the match be kept; leaving unsaved keeps no
// autosave for the next match to overwrite.

#include "full_save_list.h"

#include <algorithm>

#include "cover_cases.h"

#include "frame/input.h"
#include "games/archery/local_host.h"
#include "games/archery/match_screen.h"

namespace orv::test {
namespace {

class ArcheryFullList : public FullSaveListTest {
 protected:
  // A new local match under a full list.
  void start() {
    fill("archery");
    auto menu = std::make_unique<MenuScreen>([] { return std::string("Games"); }, std::vector<MenuItem>{}, 0);
    parent = menu.get();
    ctx.push(std::move(menu));
    ctx.push(makeArcheryTable(ctx, parent, std::make_unique<LocalHost>(ctx, "archery", 0, nullptr, 0)));
    game = ctx.screens.back().get();
    frames(5);
  }
  // Started, warned on the table key, then asked as a lost match.
  void openMatch() {
    start();
    expectWarning("archery");
    ASSERT_TRUE(game->quitLocal(ctx));
    EXPECT_EQ(topMenu().titleFn(), phrase("platform.ask_leave_lost"));
  }
};

TEST_F(ArcheryFullList, MakingRoomFromThePauseMenuKeepsTheMatch) {
  openMatch();
  choose(phrase("platform.no"));
  ASSERT_EQ(ctx.screens.back().get(), game);
  keyOnTop(actions::Back);
  choose(phrase("platform.saved_title"));
  topMenu().choose(ctx, 0);
  choose(phrase("platform.yes"));
  EXPECT_EQ(localSavedList(ctx, "archery").size(), static_cast<std::size_t>(kMostSavedTables - 1));
  keyOnTop(actions::Back);  // the list goes back to the match, as its help says
  ASSERT_EQ(ctx.screens.back().get(), game);

  ASSERT_TRUE(game->quitLocal(ctx));
  EXPECT_EQ(topMenu().titleFn(), phrase("archery.ask_leave"));
  choose(phrase("platform.yes"));
  frames(30);
  EXPECT_EQ(ctx.screens.back().get(), parent) << "left";
  auto const& list = localSavedList(ctx, "archery");
  ASSERT_EQ(list.size(), static_cast<std::size_t>(kMostSavedTables));
  EXPECT_GT(list.back()["id"].get<long long>(), kMostSavedTables) << "a new record";
  EXPECT_TRUE(list.back()["match"].is_object());
}

TEST_F(ArcheryFullList, LeftUnsavedTheMatchIsLostAndNoAutosaveStays) {
  for (bool fromPause : {false, true}) {
    SCOPED_TRACE(fromPause ? "the pause menu's quit" : "the table key");
    openMatch();
    clearSpoken();
    if (fromPause) {
      choose(phrase("platform.no"));
      // Warned already: the pause menu's quit leaves at once.
      keyOnTop(actions::Back);
      choose(phrase("platform.quit_game"));
    } else {
      choose(phrase("platform.yes"));
    }
    frames(30);
    EXPECT_EQ(ctx.screens.back().get(), parent) << "left";
    drain();
    auto const heard = spoken();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "Games"), 1) << "the table page names itself once";
    auto const& list = localSavedList(ctx, "archery");
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kMostSavedTables));
    EXPECT_EQ(list.back()["id"], kMostSavedTables) << "nothing added";
    EXPECT_FALSE(storage.progress("archery").contains("match")) << "no autosave left to overwrite";
    ctx.popTo(nullptr);
    storage.games.clear();
  }
}

TEST_F(ArcheryFullList, ThePauseMenusQuitWarnsFirstToo) {
  start();
  clearSpoken();
  keyOnTop(actions::Back);
  choose(phrase("platform.quit_game"));
  drain();
  ASSERT_EQ(ctx.screens.back().get(), game) << "the match stays";
  EXPECT_TRUE(said(phrase("archery.local_too_many", {Arg("n", kMostSavedTables)})));
  EXPECT_TRUE(said(phrase("platform.leave_unsaved")));
}

// The warning is not an interruption: what the match was saying when the
// player asked to leave is said after it, once.
TEST_F(ArcheryFullList, TheWarningDropsNothingTheMatchWasSaying) {
  start();
  drain();
  game->voice(ctx).say("Your turn, arrow 1.");
  game->voice(ctx).say("Wind from the left.");
  speech.update(0.01);
  std::vector<std::string> const waiting = pendingTexts(speech);
  ASSERT_EQ(waiting.size(), 2u) << "the match is speaking";
  clearSpoken();
  ASSERT_TRUE(game->quitLocal(ctx));
  drain();
  std::vector<std::string> const heard = spoken();
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[0], phrase("archery.local_too_many", {Arg("n", kMostSavedTables)}));
  EXPECT_EQ(heard[1], phrase("platform.leave_unsaved"));
  expectSaidOnce(waiting, heard);
}

}  // namespace
}  // namespace orv::test
