/*
 * Checks the screen that wraps a game: starting, pausing, help, saving, warnings, the goodbye and
 * the return to the parent menu. A test usually puts a counting menu at the bottom of the stack,
 * pushes the game's screen over it and drives both with keys and frames. It then reads the
 * counters that the fake game shares with it, which outlive the game and so can also tell that it
 * was deleted. Speech moves along with whole frames, or by itself through quiet and drain. Tests
 * that loop over several cases empty the stack at the end of a round.
 */
#include "frame/game_screen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "frame/deadline.h"
#include "game_fakes.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;

// The group is set to something other than the id "fake", so a test can tell which of the two the
// screen used.
class GameScreenTest : public GameFrameTest {
 protected:
  GameScreenTest() { info.group = "fakes"; }

  // The parent menu, then the game over it.
  Screen& startGame() {
    parent = &pushParent("Games");
    ctx.push(makeGameScreen(info, IGame::Mode::New, parent));
    return *ctx.screens.back();
  }

  // startGame returns the screen but does not store it, so a test assigns game first; while game
  // is null this is false.
  bool gameOnTop() { return ctx.screens.back().get() == game; }

  // The labels are bare keys because the test phrases do not define them. A failed ASSERT here
  // leaves the helper, not the test that called it.
  void openPauseMenu() {
    press(actions::Back);
    ASSERT_EQ(labels(top()), (Strings{"platform.resume", "platform.settings", "platform.quit_game"}));
  }
  // Last moves to the third item, quit, and Activate chooses it. This way leaves without the yes
  // or no question that quitLocal asks.
  void quitFromPauseMenu() {
    openPauseMenu();
    press(actions::Last);
    press(actions::Activate);
  }

  // Declared before info, whose initializer copies this pointer into the game's factory. Tests
  // therefore reset it by assigning through it, as in *calls = GameCalls{...}; a new block in its
  // place would not be seen by the games.
  std::shared_ptr<GameCalls> calls = std::make_shared<GameCalls>();
  GameInfo info = fakeInfo("fake", calls);
  CountingMenu* parent = nullptr;
  Screen* game = nullptr;
};

// A game that answers every key at once and has two lines of help.
class AnsweringGame : public IGame {
 public:
  void start(Context& ctx, Mode) override { voice(ctx).say("dealt"); }
  // Answers the press and ignores the release, or one key would be answered twice.
  void input(Context& ctx, Input const& in) override {
    if (in.down) voice(ctx).sayNow("answer");
  }
  void update(Context&, double) override {}
  void pause(Context&) override {}
  void resume(Context&) override {}
  void help(Context& ctx) override {
    voice(ctx).say("help one");
    voice(ctx).say("help two");
  }
  bool finished() override { return false; }
};

// The help over a game is its own cover: a key the game takes ends it and
// is answered at once; the clock's warning cuts it, and the help key says
// it again.
TEST_F(GameScreenTest, AGameKeyEndsTheHelpAndTheClocksWarningCutsIt) {
  GameInfo talking;
  talking.id = "talk";
  talking.make = [] { return std::make_unique<AnsweringGame>(); };
  ctx.push(makeGameScreen(talking, IGame::Mode::New, nullptr));
  quiet();
  press(actions::Help);
  // A hundredth of a second starts the queued line without finishing it, so saying can catch it in
  // the middle.
  speech.update(0.01);
  ASSERT_TRUE(speech.saying("help one"));
  press(actions::KeyC);
  speech.update(0.01);
  EXPECT_TRUE(speech.saying("answer")) << "answered at once";
  EXPECT_FALSE(ctx.helpUp());
  drain();
  // The drain before this would have spoken a second line that was merely delayed, so a count of 0
  // means it was dropped.
  EXPECT_EQ(std::count(output.calls.begin(), output.calls.end(), "speak:help two"), 0) << "the help ended there";

  quiet();
  press(actions::Help);
  speech.update(0.01);
  // 10.4 less the half second of the next update is 9.9, so that one frame crosses the ten second
  // mark and sets off the warning.
  ctx.deadline.start(10.4, {});
  ctx.update(0.5);
  speech.update(0.01);
  EXPECT_TRUE(speech.saying(lang.get("platform.time_left_10"))) << "the warning cuts the help";
  drain();
  EXPECT_FALSE(ctx.helpUp());
  quiet();
  press(actions::Help);
  drain();
  EXPECT_EQ(spoken(), (Strings{"help one", "help two"})) << "heard again with the same key";
  ctx.deadline.clear();
}

TEST_F(GameScreenTest, MakingBuildsTheGameAndTheFirstEntryStartsIt) {
  parent = &pushParent();
  ctx.topVoice().say("before");
  auto screen = makeGameScreen(info, IGame::Mode::New, parent);
  EXPECT_EQ(calls->start, 0) << "made, not started";
  EXPECT_EQ(screen->manualPage, "fakes") << "the group names the manual page";
  EXPECT_TRUE(screen->hostsLocally());
  ctx.push(std::move(screen));
  EXPECT_EQ(calls->start, 1);
  EXPECT_EQ(calls->mode, IGame::Mode::New);
  quiet();
  EXPECT_TRUE(std::find(output.calls.begin(), output.calls.end(), "speak:before") == output.calls.end());

  Display d;
  top().display(ctx, d);
  EXPECT_EQ(d.title, "fake.name") << "the id, not the group, names the game";
  EXPECT_EQ(d.lines, (Strings{"playing"}));

  ctx.update(0.1);
  EXPECT_EQ(calls->update, 1);
  top().help(ctx);
  EXPECT_EQ(calls->help, 1);

  // fakeInfo sets no group, so the manual page falls back to the id.
  GameInfo alone = fakeInfo("solo", calls);
  EXPECT_EQ(makeGameScreen(alone, IGame::Mode::New, parent)->manualPage, "solo");
}

TEST_F(GameScreenTest, HeldBackKeyOpensOnePauseMenuAndResumeCountsOnce) {
  game = &startGame();
  press(actions::Back);
  press(actions::Back, true);
  release(actions::Back);
  ASSERT_FALSE(gameOnTop());
  // Parent, game and pause menu make three; a second menu opened by the repeat would make four.
  EXPECT_EQ(ctx.screens.size(), 3u) << "one pause menu";
  EXPECT_EQ(calls->pause, 1);
  EXPECT_EQ(calls->input, 0) << "the repeat and release went to the pause menu";

  top().choose(ctx, 0);  // resume
  ASSERT_TRUE(gameOnTop());
  EXPECT_EQ(calls->resume, 1);

  openPauseMenu();
  press(actions::Back);  // back in the pause menu resumes as well
  ASSERT_TRUE(gameOnTop());
  EXPECT_EQ(calls->pause, 2);
  EXPECT_EQ(calls->resume, 2);

  // A release or repeat of back that reaches the game screen goes to the game.
  release(actions::Back);
  press(actions::Back, true);
  press(actions::Left);
  // The release, the repeat and the Left press make three, since press sends no release of its
  // own.
  EXPECT_EQ(calls->input, 3);
}

TEST_F(GameScreenTest, PauseMenuSettingsItemOpensTheHostWindowAndStays) {
  game = &startGame();
  int opened = 0;
  ctx.openSettings = [&] { ++opened; };
  openPauseMenu();
  // Item 1 is the settings. Choosing it calls the host's callback and pushes no screen, so the
  // stack keeps its three entries.
  top().choose(ctx, 1);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(ctx.screens.size(), 3u);

  ctx.openSettings = nullptr;
  top().choose(ctx, 1);
  EXPECT_EQ(ctx.screens.size(), 3u) << "without a host window nothing happens";
}

TEST_F(GameScreenTest, RefreshResumesOnlyAfterAPause) {
  game = &startGame();
  game->refresh(ctx);
  EXPECT_EQ(calls->resume, 0) << "a running game is not resumed by a refresh";
  EXPECT_EQ(calls->start, 1);

  openPauseMenu();
  // The pause menu is on top here, so it takes this refresh, and the single resume comes from the
  // choice that follows.
  top().refresh(ctx);
  top().choose(ctx, 0);
  EXPECT_EQ(calls->resume, 1);
  game->refresh(ctx);
  EXPECT_EQ(calls->resume, 1);
}

TEST_F(GameScreenTest, QuitQuestionStartsOnNoAndPausesTheGameUntilNo) {
  // With an empty question the fake falls back to IGame::quitQuestion, so the two rounds cover the
  // common question and a game's own.
  for (std::string question : {"", "fake.ask_leave"}) {
    *calls = GameCalls{.question = question};
    game = &startGame();
    ASSERT_TRUE(game->quitLocal(ctx));
    auto& dialog = top<MenuScreen>();
    EXPECT_TRUE(dialog.dialog);
    // Index 1 is No, so pressing Activate straight away keeps the game.
    EXPECT_EQ(dialog.selected, 1u);
    EXPECT_EQ(dialog.titleFn(), question.empty() ? "platform.quit_game_confirm" : question);
    EXPECT_EQ(labels(dialog), (Strings{"platform.yes", "platform.no"}));

    EXPECT_EQ(calls->pause, 1) << "the question covers the game like a pause";
    dialog.choose(ctx, 1);
    EXPECT_TRUE(gameOnTop());
    EXPECT_EQ(calls->resume, 1);
    EXPECT_EQ(calls->save, 0);
    // Empties the stack for the next round. The update of zero seconds lets the removed screens be
    // deleted now; otherwise the old game could still mark the freshly reset block as destroyed.
    ctx.popTo(nullptr);
    ctx.update(0);
  }
}

TEST_F(GameScreenTest, QuitWithoutGoodbyeReturnsAtOnceAndTheParentSaysItsTitle) {
  game = &startGame();
  // Enters a game in the history by hand, so that the check after the quit has something to see
  // end.
  speech.history.game("Fake");
  quiet();
  quitFromPauseMenu();
  EXPECT_EQ(calls->save, 1);
  EXPECT_EQ(calls->farewell, 1);
  EXPECT_EQ(ctx.screens.back().get(), parent);
  EXPECT_EQ(parent->returns, 1);
  EXPECT_FALSE(speech.history.inGame) << "the history left the game";
  drain();
  // The parent says its title and then its one item.
  EXPECT_EQ(spoken(), (Strings{"Games", "Line"}));
  EXPECT_TRUE(calls->destroyed) << "deleted at the end of the input";

  // The quit confirmation's yes leaves the same way.
  game = &startGame();
  game->quitLocal(ctx);
  top().choose(ctx, 0);
  // The counters were not reset between the two games, so the second save makes two.
  EXPECT_EQ(calls->save, 2);
  EXPECT_EQ(ctx.screens.back().get(), parent);
}

TEST_F(GameScreenTest, AGameThatCouldNotBeSavedStaysOpenOnceAndSaysWhy) {
  // Without these phrases the spoken texts would be bare keys, and the number put in for {n} could
  // not be checked.
  writeFile(app / "Lang" / "en.txt", readFile(app / "Lang" / "en.txt") +
                                         "fake.local_too_many = Already {n} saved\n"
                                         "platform.leave_unsaved = Quit again to leave unsaved\n");
  lang.load("en");
  for (bool fromPause : {true, false}) {
    SCOPED_TRACE(fromPause ? "from the pause menu" : "from the quit question");
    *calls = GameCalls{.goodbye = "See you", .kept = false};
    game = &startGame();
    quiet();
    // Both ways of quitting must end in the same refusal: the pause menu quits directly, the other
    // goes through the question and its yes.
    auto quit = [&] {
      if (fromPause) {
        quitFromPauseMenu();
      } else {
        ASSERT_TRUE(game->quitLocal(ctx));
        top().choose(ctx, 0);
      }
    };
    quit();
    ASSERT_TRUE(gameOnTop()) << "the game stays open";
    EXPECT_EQ(calls->save, 1);
    EXPECT_EQ(calls->farewell, 0) << "no goodbye";
    EXPECT_EQ(calls->resume, 1) << "the game goes on";
    drain();
    Strings const said = spoken();
    ASSERT_GE(said.size(), 2u);
    // The menus opened on the way may have spoken too, so just the last two lines are compared.
    EXPECT_EQ(Strings(said.end() - 2, said.end()), (Strings{"Already 50 saved", "Quit again to leave unsaved"}));
    // Lets further frames pass to show that the refused quit does not go through late.
    frames(3);
    EXPECT_TRUE(gameOnTop());

    quit();
    // The save is tried again and refused again, but the player has been warned by now, so the
    // game leaves all the same.
    EXPECT_EQ(calls->save, 2);
    EXPECT_EQ(calls->farewell, 1) << "leaves, without saving, with its goodbye";
    frames(3);
    EXPECT_EQ(ctx.screens.back().get(), parent);
    ctx.popTo(nullptr);
    ctx.update(0);
  }
}

// Warned at the game that leaving would lose it, the player is not timed
// meanwhile: the game stands still until the warning has been said.
TEST_F(GameScreenTest, TheWarningThatLeavingLosesTheGameHoldsItUntilItIsSaid) {
  writeFile(app / "Lang" / "en.txt", readFile(app / "Lang" / "en.txt") +
                                         "fake.local_too_many = Already {n} saved\n"
                                         "platform.leave_unsaved = Quit again to leave unsaved\n");
  lang.load("en");
  *calls = GameCalls{.keeps = false};
  game = &startGame();
  quiet();
  // Here keepsProgress already answers false, so the warning comes in place of the question. In
  // the test above the refusal showed only when the save was tried.
  ASSERT_TRUE(game->quitLocal(ctx));
  ASSERT_TRUE(gameOnTop()) << "a warning, not a question";
  EXPECT_EQ(calls->pause, 1);
  EXPECT_EQ(calls->resume, 0) << "still being warned";
  frames(10);
  EXPECT_EQ(calls->resume, 1);
  EXPECT_EQ(spoken(), (Strings{"Already 50 saved", "Quit again to leave unsaved"}));
}

TEST_F(GameScreenTest, ARealTimeGameStandsStillWhileASideViewHasTheKeys) {
  for (bool realTime : {true, false}) {
    SCOPED_TRACE(realTime ? "real time" : "turn based");
    *calls = GameCalls{.realTime = realTime};
    game = &startGame();
    auto view = [&](bool side) {
      // viewChanged is handed nothing but the context, so the flag has to be set before the call.
      ctx.sideView = side;
      game->viewChanged(ctx);
    };
    view(true);
    EXPECT_EQ(calls->pause, realTime ? 1 : 0);
    ctx.update(0.1);
    EXPECT_EQ(calls->update, realTime ? 0 : 1) << "a turn-based table goes on";

    // A screen over the game and gone again while the view has the keys.
    ctx.push(std::make_unique<CountingMenu>("Over"));
    ctx.pop();
    // Both kinds of game reach one pause by different ways: the real-time game was paused by the
    // view and the cover adds none, while the turn-based game is paused by the cover. That is also
    // why only the turn-based one has resumed by now.
    EXPECT_EQ(calls->pause, 1);
    EXPECT_EQ(calls->resume, realTime ? 0 : 1);

    view(false);
    EXPECT_EQ(calls->resume, 1);
    ctx.update(0.1);
    // The real-time game missed the first update and got this one; the turn-based game got both.
    EXPECT_EQ(calls->update, realTime ? 1 : 2);

    // Back to the game view while covered: resumed by the return alone.
    ctx.push(std::make_unique<CountingMenu>("Over"));
    view(true);
    view(false);
    ctx.pop();
    // The first resume came earlier in the round and this pop adds the second; the two view
    // changes under the cover add none.
    EXPECT_EQ(calls->resume, 2);
    ctx.popTo(nullptr);
    ctx.update(0);
  }
}

TEST_F(GameScreenTest, GoodbyeIsSpokenBeforeReturningAndKeysAreDroppedMeanwhile) {
  calls->goodbye = "See you";
  game = &startGame();
  quiet();
  quitFromPauseMenu();
  ASSERT_TRUE(gameOnTop()) << "the pause menu is gone, the game stays for its goodbye";
  EXPECT_EQ(calls->resume, 0) << "leaving does not resume";

  press(actions::Back);
  press(actions::Left);
  EXPECT_EQ(calls->input, 0);
  EXPECT_TRUE(gameOnTop());

  // A tenth of a second is too short to finish the goodbye; the three frames of one second further
  // down are enough.
  ctx.update(0.1);
  EXPECT_EQ(calls->update, 1) << "the game keeps running during its goodbye";
  ASSERT_TRUE(gameOnTop());
  frames(3);
  EXPECT_EQ(ctx.screens.back().get(), parent);
  EXPECT_EQ(parent->returns, 1);
  Strings said = spoken();
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said[0], "See you");
  EXPECT_EQ(said[1], "Games");
}

TEST_F(GameScreenTest, TableKeyDuringTheGoodbyeLeavesAtOnceWithoutASecondGoodbye) {
  calls->goodbye = "See you";
  game = &startGame();
  quitFromPauseMenu();
  ASSERT_TRUE(game->quitLocal(ctx));
  top().choose(ctx, 0);
  // Quitting again saves again, but the farewell is not asked for a second time.
  EXPECT_EQ(calls->save, 2);
  EXPECT_EQ(calls->farewell, 1);
  EXPECT_EQ(ctx.screens.back().get(), parent);
  // Runs on well past the goodbye, so that a continuation left over from it would show up as a
  // second return.
  frames();
  EXPECT_EQ(parent->returns, 1);
}

// Whatever stops speech during the goodbye drops the continuation queued
// after it; the game must still return to its menu, and only once.
TEST_F(GameScreenTest, GoodbyeCutShortStillReturnsOnce) {
  enum class Cut { Stop, DialogNo, CoveredScreen };
  for (Cut cut : {Cut::Stop, Cut::DialogNo, Cut::CoveredScreen}) {
    SCOPED_TRACE(static_cast<int>(cut));
    calls->goodbye = "See you";
    game = &startGame();
    quitFromPauseMenu();
    ASSERT_TRUE(gameOnTop());
    switch (cut) {
      case Cut::Stop:
        speech.stopAll();  // the list of shortcuts, a change of view
        break;
      case Cut::DialogNo:
        // No closes this question but does not take back the quit from the pause menu, so the game
        // still leaves.
        game->quitLocal(ctx);
        top().choose(ctx, 1);
        break;
      case Cut::CoveredScreen:
        ctx.push(std::make_unique<CountingMenu>("Shortcuts"));
        ctx.pop();
        break;
    }
    ASSERT_TRUE(gameOnTop());
    frames();
    EXPECT_EQ(ctx.screens.back().get(), parent);
    // startGame makes a new parent for each round, so its count starts from zero.
    EXPECT_EQ(parent->returns, 1);
    ctx.popTo(nullptr);
    ctx.update(0);
  }
}

TEST_F(GameScreenTest, GoodbyeOfAScreenRemovedMeanwhileDoesNothing) {
  calls->goodbye = "See you";
  game = &startGame();
  quitFromPauseMenu();
  // Replaced by a screen whose entry does not stop speech: the continuation
  // outlives the game screen.
  ctx.replace(probe("other"));
  ctx.update(0);
  ASSERT_TRUE(calls->destroyed);
  // A return to the parent would have removed this screen and counted an entry back there.
  EXPECT_EQ(top<Probe>().name, "other");
  EXPECT_EQ(parent->returns, 0);
}

TEST_F(GameScreenTest, FinishedGameReturnsWithoutSavingOrGoodbye) {
  // With a goodbye ready, a farewell asked for by mistake would also turn up among the spoken
  // lines.
  calls->goodbye = "See you";
  game = &startGame();
  // Set after the start and before the next update, which is where the screen notices that the
  // game has finished.
  calls->finish = true;
  quiet();
  ctx.update(0.1);
  EXPECT_EQ(ctx.screens.back().get(), parent);
  EXPECT_EQ(calls->save, 0);
  EXPECT_EQ(calls->farewell, 0);
  drain();
  EXPECT_EQ(spoken(), (Strings{"Games", "Line"}));
}

// Leaving in any way ends the turn timer and drops the game's countdown, so
// nothing warns or beeps over the menus.
TEST_F(GameScreenTest, LeavingEndsTheTurnTimer) {
  enum class Leave { Quit, Goodbye, Finished, Removed };
  for (Leave how : {Leave::Quit, Leave::Goodbye, Leave::Finished, Leave::Removed}) {
    SCOPED_TRACE(static_cast<int>(how));
    calls->goodbye = how == Leave::Goodbye ? "See you" : "";
    // The block is shared by the rounds, so a finish left set by the Finished round would end the
    // next game in its first frame.
    calls->finish = false;
    game = &startGame();
    // Thirty seconds is far more than the three that frames(3) lets pass, so the timer cannot have
    // run out by itself. The callback makes no sound, but it is a set function, which gives the
    // countdown check something to see dropped.
    ctx.deadline.start(30, [](Context&, int) { return std::unique_ptr<Sound>(); });
    switch (how) {
      case Leave::Quit:
      case Leave::Goodbye:
        quitFromPauseMenu();
        break;
      case Leave::Finished:
        calls->finish = true;
        break;
      case Leave::Removed:
        // Takes the game off the stack from outside, without a quit or a finish, so the timer has
        // to end with the removal itself.
        ctx.popTo(parent);
        break;
    }
    frames(3);
    EXPECT_EQ(ctx.screens.back().get(), parent);
    EXPECT_FALSE(ctx.deadline.running);
    EXPECT_FALSE(ctx.deadline.countdown);
    ctx.popTo(nullptr);
    ctx.update(0);
  }
}

}  // namespace
}  // namespace orv::test
