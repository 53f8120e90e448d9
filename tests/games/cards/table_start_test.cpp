// A casino table's start on a machine too busy to decode: with the sound
// loader held back, Enter on "Start the game" opens the game and its first
// line is said at once; the table's sounds and the dealer's takes come into
// the caches as the loader makes them, after.

#include <gtest/gtest.h>

#include "audio/sound_loader.h"
#include "base/paths.h"
#include "base/storage.h"
#include "frame/game_registry.h"
#include "frame/input.h"
#include "frame/local_table.h"
#include "frame/menu_screen.h"
#include "frame_fixture.h"
#include "games/blackjack/local_game.h"
#include "games/game_list.h"
#include "games/poker/local_game.h"

namespace orv::test {
namespace {

class TableStartTest : public FrameTest {
 protected:
  // The build's sounds and voice, over an engine that runs (its loader
  // with it).
  TableStartTest() : FrameTest(Resources::Build) {
    ctx.storage = &storage;
    useGameList(&makeGameList);
    audio.start({"", "", "", "", ""});
  }

  Storage storage;
};

TEST_F(TableStartTest, TheFirstLineComesWhileTheLoaderDecodesNothing) {
  struct Case {
    char const* id;
    LocalGame (*local)();
    char const* folder;
    int bots;
  };
  Case const cases[] = {{"blackjack", blackjackLocalGame, "Blackjack", 0},
                        {"blackjack", blackjackLocalGame, "Blackjack", 2},
                        {"poker", pokerLocalGame, "Poker", 1}};
  ASSERT_NE(audio.soundLoader(), nullptr);
  audio::SoundLoader& loader = *audio.soundLoader();
  loader.hold();
  for (auto const& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " with " + std::to_string(c.bots) + " bots");
    storage.game(c.id)["bots"] = c.bots;
    ctx.push(makeLocalTable(ctx, c.local(), nullptr));
    auto* const table = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
    ASSERT_NE(table, nullptr);
    table->selected = 0;  // "Start the game"
    drain();
    clearSpoken();

    press(actions::Activate);
    release(actions::Activate);
    EXPECT_NE(ctx.screens.back().get(), table) << "the game opened with the press";
    drain();
    auto const said = spoken();
    ASSERT_FALSE(said.empty()) << "the game's first line";
    EXPECT_NE(said.front(), phrase("platform.table_loading"));
    if (std::string(c.id) == "blackjack") {
      EXPECT_EQ(said.front(), phrase("blackjack.welcome", {Arg("balance", 1000LL)}));
    }
    EXPECT_FALSE(audio.prepared(paths::soundsDir() / c.folder)) << "nothing was made ahead meanwhile";
    ctx.popTo(nullptr);
  }

  // Released, the loader makes what the tables asked for, and the frames
  // take each file in as it is made.
  loader.release();
  loader.wait();
  audio.update();
  for (auto const& c : cases) EXPECT_TRUE(audio.prepared(paths::soundsDir() / c.folder)) << c.folder;
}

}  // namespace
}  // namespace orv::test
