// Whatever covers a game, what the game was saying (the line cut in the
// middle, the lines queued behind it and the callbacks behind those) is said
// once when the game is uncovered; a screen's entry never cuts what the host
// queued.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cover_cases.h"
#include "frame/game.h"
#include "frame/game_registry.h"
#include "frame/game_screen.h"
#include "frame/menu_screen.h"
#include "frame_fixture.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;

// A game that speaks only when the test makes it, and counts its pauses.
struct VoiceGame : IGame {
  explicit VoiceGame(bool realTime) : clock(realTime) {}
  void start(Context&, Mode) override {}
  void input(Context&, Input const&) override {}
  void update(Context&, double) override {}
  void pause(Context&) override { ++pauses; }
  void resume(Context&) override { ++resumes; }
  void help(Context& ctx) override { voice(ctx).say("Help"); }
  bool finished() override { return false; }
  bool realTime() const override { return clock; }

  bool clock;
  int pauses = 0;
  int resumes = 0;
};

class CoveredVoice : public FrameTest {
 protected:
  CoveredVoice() {
    writeFile(app / "Lang" / "en.txt", readFile(app / "Lang" / "en.txt") + "platform.shortcut_1 = F1 help\n");
    lang.load("en");
  }
};

TEST_F(CoveredVoice, WhateverCoversTheGameWhatItWasSayingIsSaidOnceAfterwards) {
  for (bool realTime : {false, true}) {
    for (Cover const& c : gameCovers()) {
      SCOPED_TRACE(std::string(c.name) + (realTime ? ", real time" : ", turn based"));
      VoiceGame game(realTime);
      auto const info = hostGame(ctx, game, "fake");
      int ran = 0;
      game.voice(ctx).say("Hand 3 ends.");
      game.voice(ctx).say("Bot 1 wins the pot.");
      game.voice(ctx).then([&] {
        ++ran;
        game.voice(ctx).say("Hand 4.");
      });
      speech.update(0.01);
      ASSERT_TRUE(speech.saying("Hand 3 ends.")) << "the cover cuts it in the middle";
      clearSpoken();

      c.cover(ctx);
      if (c.uncover) {
        ctx.update(0.01);
        drain();
        Strings const under = spoken();
        // Under the cover the game says nothing and its step waits.
        EXPECT_EQ(std::count(under.begin(), under.end(), "Bot 1 wins the pot."), 0);
        EXPECT_EQ(ran, 0);
        clearSpoken();
        c.uncover(ctx);
      }
      EXPECT_EQ(ctx.screens.size(), 1u) << "the game is on top again";
      drain();
      Strings const heard = spoken();
      expectSaidOnce({"Hand 3 ends.", "Bot 1 wins the pot.", "Hand 4."}, heard);
      EXPECT_EQ(ran, 1) << "the callback behind the lines ran once";
      auto const cut = std::find(heard.begin(), heard.end(), "Hand 3 ends.");
      auto const next = std::find(heard.begin(), heard.end(), "Hand 4.");
      EXPECT_LT(cut, next) << "in their order";
      for (std::string const& line : c.hostLines)
        EXPECT_EQ(std::count(heard.begin(), heard.end(), line), 0) << "the view's own line, not the game's: " << line;
      if (std::string(c.name) == "help") {
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.front(), "Help") << "the help first, then what it cut";
      }
      EXPECT_EQ(game.pauses, game.resumes);
      ctx.popTo(nullptr);
      ctx.update(0);
      clearSpoken();
    }
  }
}

TEST_F(CoveredVoice, TheQuestionPausesTheGameAndNoResumesIt) {
  VoiceGame game(false);
  auto const info = hostGame(ctx, game, "fake");
  keyOnTop(actions::TableKey);
  ASSERT_EQ(ctx.screens.size(), 2u);
  EXPECT_EQ(game.pauses, 1) << "a question covers the game like the pause menu";
  dynamic_cast<MenuScreen&>(*ctx.screens.back()).choose(ctx, 1);
  EXPECT_EQ(game.resumes, 1);
  ctx.popTo(nullptr);
}

TEST_F(CoveredVoice, ALineTheHostQueuedOutlivesTheEntryOfAScreen) {
  for (bool overGame : {false, true}) {
    SCOPED_TRACE(overGame ? "a question over a game" : "a menu");
    VoiceGame game(false);
    std::unique_ptr<GameInfo> info;
    if (overGame) {
      info = hostGame(ctx, game, "fake");
    } else {
      ctx.push(std::make_unique<MenuScreen>([] { return std::string("Games"); }, std::vector<MenuItem>{}, 0));
    }
    game.voice(ctx).say("the screen's line");
    speech.as(Speech::Owner::host()).sayTitle("The manual is at /usr/share/doc");
    clearSpoken();
    if (overGame) {
      keyOnTop(actions::TableKey);
    } else {
      ctx.push(std::make_unique<MenuScreen>([] { return std::string("Main"); }, std::vector<MenuItem>{}, 0));
    }
    drain();
    Strings const heard = spoken();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "The manual is at /usr/share/doc"), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "the screen's line"), 0) << "not under the new screen";
    ctx.popTo(nullptr);
    ctx.update(0);
  }
}

// What the player asks for in a side view (the view's help, the mixer) is
// the view's: back in the game view the game's lines are said, not those.
TEST_F(CoveredVoice, AnswersInASideViewAreNotSaidAgainInTheGame) {
  VoiceGame game(false);
  auto const info = hostGame(ctx, game, "fake");
  game.voice(ctx).say("Bot 1 plays a ten.");
  speech.update(0.01);
  ctx.viewEntered(true, "Leaderboard");
  game.voice(ctx).say("Your turn.");  // the game goes on behind the view
  press(actions::Help);
  release(actions::Help);
  press(actions::VolumeUp);
  release(actions::VolumeUp);
  drain();
  Strings const under = spoken();
  EXPECT_EQ(std::count(under.begin(), under.end(), "Your turn."), 0) << "not under the view";
  clearSpoken();
  ctx.viewEntered(false, "Game");
  drain();
  EXPECT_EQ(spoken(), (Strings{"Game", "Bot 1 plays a ten.", "Your turn."}));
  ctx.popTo(nullptr);
  ctx.update(0);
}

}  // namespace
}  // namespace orv::test
