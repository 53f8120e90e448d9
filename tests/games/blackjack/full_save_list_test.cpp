#include "full_save_list.h"

#include "frame/input.h"

namespace orv::test {
namespace {

// Blackjack keeps only a table saved by its save key, whose record is always
// there when it leaves: the full list meets the save key instead.
TEST_F(FullSaveListTest, BlackjackMakesRoomFromThePauseMenuAndThenSaves) {
  constexpr Action kSave = actions::Save;
  fill("blackjack");
  open(entry("blackjack"));
  ASSERT_TRUE(game->quitLocal(ctx));
  EXPECT_EQ(topMenu().titleFn(), phrase("platform.quit_game_confirm")) << "leaving loses no saved table";
  choose(phrase("platform.no"));

  clearSpoken();
  keyOnTop(kSave);
  drain();
  EXPECT_TRUE(said(phrase("blackjack.local_too_many", {Arg("n", kMostSavedTables)})));
  ASSERT_EQ(ctx.screens.back().get(), game);

  keyOnTop(actions::Back);
  choose(phrase("platform.saved_title"));
  topMenu().choose(ctx, 0);
  choose(phrase("platform.yes"));
  keyOnTop(actions::Back);  // the list goes back to the game
  ASSERT_EQ(ctx.screens.back().get(), game);

  frames(5);
  clearSpoken();
  keyOnTop(kSave);
  frames(30);
  EXPECT_TRUE(said(phrase("blackjack.local_saved")));
  EXPECT_EQ(ctx.screens.back().get(), parent) << "saved and left";
  auto const& list = localSavedList(ctx, "blackjack");
  ASSERT_EQ(list.size(), static_cast<std::size_t>(kMostSavedTables));
  EXPECT_GT(list.back()["id"].get<long long>(), kMostSavedTables);
}

}  // namespace
}  // namespace orv::test
