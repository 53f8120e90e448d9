// Every way out of a card table with a thinking time (the save key, saving
// on the way out through the leave question, a stop) closes it: once the
// player's clock ran on the player's turn, nothing of it is heard or runs
// after, in poker, President and blackjack alike.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/orv.h"
#include "base/storage.h"
#include "frame/game_registry.h"
#include "frame/game_screen.h"
#include "frame/menu_screen.h"
#include "frame/saved_games.h"
#include "frame_fixture.h"
#include "games/blackjack/table.h"
#include "games/poker/table.h"
#include "games/president/table.h"

namespace orv::test {
namespace {

class LeavingClock : public FrameTest {
 protected:
  LeavingClock() : FrameTest(Resources::Build) { ctx.storage = &storage; }

  // The game's local table with its clock running on the player's turn,
  // under its game screen over a parent menu.
  void open(std::string const& id) {
    storage.game(id) = {{"options", {{"think_seconds", 30}}}};
    info.id = id;
    info.make = [this, id]() -> std::unique_ptr<IGame> {
      if (id == "blackjack") {
        auto t = std::make_unique<BlackjackGame>();
        table = t.get();
        return t;
      }
      std::unique_ptr<PacedTable> t;
      if (id == "poker") {
        t = std::make_unique<PokerTable>(false);
      } else {
        t = std::make_unique<PresidentTable>(false);
      }
      table = t.get();
      return t;
    };
    auto menu = std::make_unique<MenuScreen>([] { return std::string("Games"); }, std::vector<MenuItem>{}, 0);
    parent = menu.get();
    ctx.push(std::move(menu));
    ctx.push(makeGameScreen(info, IGame::Mode::New, parent));
    game = ctx.screens.back().get();
    for (int i = 0; i < 3000 && !(table->clockRunning && ctx.deadline.running); ++i) {
      // Blackjack deals when the player places the bet.
      if (id == "blackjack" && i % 20 == 19) keyOnTop(ORV_ACTION_ACTIVATE);
      frame();
    }
    ASSERT_TRUE(table->clockRunning && ctx.deadline.running) << id << ": the player's clock runs";
    ASSERT_GT(ctx.deadline.remaining, 20.0);
    clearSpoken();
  }

  void frame() {
    ctx.update(0.1);
    drain();
  }

  // Chooses the line of the menu on top that reads `label`.
  void choose(std::string const& label) {
    auto* menu = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
    ASSERT_NE(menu, nullptr);
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
      if (menu->items[i].label() == label) {
        menu->choose(ctx, i);
        return;
      }
    }
    FAIL() << "no line " << label;
  }

  bool warned() const {
    return said(phrase("platform.time_left_10")) || said(phrase("platform.time_left_10_away"));
  }

  Storage storage;
  GameInfo info;
  TurnClock* table = nullptr;
  MenuScreen* parent = nullptr;
  Screen* game = nullptr;
};

TEST_F(LeavingClock, NoWayOutOfACardTableLeavesItsClockRunning) {
  enum class Way { SaveKey, SaveAndLeave, Stop };
  struct Case {
    char const* game;
    Way way;
    char const* heard;  // said on the way out
    bool kept;          // a saved record remains
  };
  for (Case const& c : std::vector<Case>{{"poker", Way::SaveKey, "poker.local_saved", true},
                                         {"poker", Way::SaveAndLeave, "", true},
                                         {"poker", Way::Stop, "poker.stopped", false},
                                         {"president", Way::SaveKey, "president.local_saved", true},
                                         {"president", Way::SaveAndLeave, "", true},
                                         {"president", Way::Stop, "president.stopped", false},
                                         // Blackjack saves between hands only, and keeps only a table
                                         // saved before.
                                         {"blackjack", Way::SaveAndLeave, "", false}}) {
    SCOPED_TRACE(std::string(c.game) + " way " + std::to_string(static_cast<int>(c.way)));
    open(c.game);
    switch (c.way) {
      case Way::SaveKey:
        keyOnTop(ORV_ACTION_SAVE);
        break;
      case Way::SaveAndLeave:
        ASSERT_TRUE(game->quitLocal(ctx));
        choose(phrase("platform.yes"));
        break;
      case Way::Stop:
        keyOnTop(ORV_ACTION_POKER_STOP);  // the same key at both tables
        choose(phrase("platform.yes"));
        break;
    }
    EXPECT_FALSE(ctx.deadline.running);
    EXPECT_FALSE(table->clockRunning);
    if (*c.heard) {
      drain();
      EXPECT_TRUE(said(phrase(c.heard)));
    }
    for (int i = 0; i < 400 && ctx.screens.back().get() != parent; ++i) frame();
    EXPECT_EQ(ctx.screens.back().get(), parent) << "left";
    for (int i = 0; i < 400; ++i) frame();  // well past the whole thinking time
    EXPECT_FALSE(warned());
    EXPECT_FALSE(ctx.deadline.running);
    EXPECT_EQ(localSavedList(ctx, c.game).empty(), !c.kept);
    ctx.popTo(nullptr);
    storage.games.clear();
  }
}

}  // namespace
}  // namespace orv::test
