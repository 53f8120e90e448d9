/*
 * Drives a context through pushes, pops, frames and key presses, and compares what its screens,
 * log, music and speech record. Probe screens append to the shared `events` list, so the order of
 * its strings is the order of the calls. A screen taken off the stack moves to `ctx.retired` and
 * is destroyed later, which is why the "deleted" entries trail the call that removed it. Tests
 * clear `events` or `output.calls` after their setup so that the comparison covers the step under
 * test alone.
 */
#include "frame/context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/paths.h"
#include "frame/menu_screen.h"
#include "frame_fixture.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

class ContextTest : public FrameTest {
 protected:
  // The title is captured by value because the screen keeps the function after this call has
  // returned. The menu's single line has a null action, so it is there to be read, not chosen.
  std::unique_ptr<MenuScreen> menu(std::string title) {
    std::vector<MenuItem> items{{[] { return std::string("Line"); }, nullptr}};
    return std::make_unique<MenuScreen>([title] { return title; }, std::move(items), 0);
  }
  // The `dialog` flag is the sole difference from `menu()`, so a test that swaps one for the other
  // shows what the flag changes.
  std::unique_ptr<MenuScreen> dialog() {
    auto d = menu("Sure?");
    d->dialog = true;
    return d;
  }
  // Needs a Probe on top: the cast to a reference throws std::bad_cast for a menu, and `back()` on
  // an empty stack is undefined.
  Probe& top() { return dynamic_cast<Probe&>(*ctx.screens.back()); }
};

// A push logs the depth it leads to, a pop the depth it starts from. After three pushes the
// replace adds no line and leaves the depth at 3, so the pop logs 3 and the way back to the front
// screen logs 2.
TEST_F(ContextTest, StackLogsTheDepths) {
  ctx.push(probe("a"));
  ctx.push(probe("b"));
  ctx.push(probe("c"));
  ctx.replace(probe("d"));
  ctx.pop();
  ctx.popTo(ctx.screens.front().get());
  EXPECT_EQ(logLines("screens: "),
            (Strings{"screens: push, depth 1", "screens: push, depth 2", "screens: push, depth 3",
                     "screens: pop, depth 3", "screens: back to an earlier screen, depth 2"}));
}

TEST_F(ContextTest, PushHidesAndEntersPopEntersAgain) {
  ctx.push(probe("a"));
  ctx.push(probe("b"));
  ctx.pop();
  EXPECT_EQ(events, (Strings{"a enter", "a hide", "b enter", "a enter back"}));
  // The popped screen outlives `pop()`, so its deletion shows up only after a frame has run.
  ctx.update(0.01);
  EXPECT_EQ(events.back(), "b deleted");
}

// The screen put aside gets no call at all. It waits in `retired`, so the list holds neither a "b
// hide" nor, yet, a "b deleted".
TEST_F(ContextTest, ReplaceNeitherHidesNorLogs) {
  ctx.push(probe("a"));
  ctx.push(probe("b"));
  events.clear();
  ctx.replace(probe("c"));
  EXPECT_EQ(events, (Strings{"c enter"}));
  ASSERT_EQ(ctx.screens.size(), 2u);
  EXPECT_EQ(top().name, "c");
  EXPECT_EQ(ctx.retired.size(), 1u);
}

TEST_F(ContextTest, DialogOverAGameNeitherHidesNorEntersItAgain) {
  ctx.push(probe("game", "Music/one"));
  // The address is kept to tell one continuing loop from a second one of the same name, which
  // `musicName` could not show.
  Sound const* music = ctx.music.get();
  ASSERT_NE(music, nullptr);
  events.clear();
  output.calls.clear();

  ctx.push(dialog());
  EXPECT_TRUE(events.empty()) << "the game is not hidden";
  EXPECT_EQ(ctx.music.get(), music) << "the game keeps its music";
  EXPECT_FALSE(speech.allAsLines) << "a menu shows its lines itself";

  ctx.pop();
  EXPECT_TRUE(events.empty()) << "the game is not entered again";
  EXPECT_EQ(ctx.music.get(), music);
  EXPECT_TRUE(speech.allAsLines);
  EXPECT_EQ(shownQuietly(), (Strings{"game"})) << "its title shown again as a line";
}

// A dialog spares the screen below it when that is a game, not when it is a menu. The local type
// counts its hides because a MenuScreen does not write to `events`.
TEST_F(ContextTest, DialogOverAMenuHidesAndEntersItAgain) {
  struct Watched : MenuScreen {
    using MenuScreen::MenuScreen;
    void hide(Context&) override { ++hides; }
    int hides = 0;
  };
  auto owned = std::make_unique<Watched>([] { return std::string("Main"); },
                                         std::vector<MenuItem>{{[] { return std::string("Play"); }, nullptr}}, 0);
  // Taken before the move, which leaves `owned` null. The reference stays good while the stack
  // holds the screen.
  auto& main = *owned;
  ctx.push(std::move(owned));
  ctx.push(dialog());
  EXPECT_EQ(main.hides, 1);
  // Lets the speech of the two pushes run out first, so that what is heard after the pop comes
  // from the pop.
  drain();
  output.calls.clear();

  ctx.pop();
  drain();
  EXPECT_EQ(spoken(), (Strings{"Play"})) << "entered with back true: the line, not the title";
}

// The counterpart of the dialog test: the same kind of menu without the flag hides the game and
// has it entered again.
TEST_F(ContextTest, NonDialogScreenOverAGameHidesIt) {
  ctx.push(probe("game"));
  ctx.push(menu("Pause"));
  ctx.pop();
  EXPECT_EQ(events, (Strings{"game enter", "game hide", "game enter back"}));
}

TEST_F(ContextTest, PoppingTheLastScreenQuits) {
  int quits = 0;
  ctx.quit = [&] { ++quits; };
  ctx.push(probe("a"));
  ctx.pop();
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(ctx.screens.empty());

  // The log line is written even with nothing to pop, with depth 0, while `quit` is not called a
  // second time.
  ctx.pop();
  EXPECT_EQ(quits, 1) << "popping an empty stack does nothing";
  EXPECT_EQ(logLines("screens: pop").back(), "screens: pop, depth 0");

  // An empty std::function throws when called, so the pop of the last screen has to check `quit`
  // first.
  ctx.quit = nullptr;
  ctx.push(probe("b"));
  ctx.pop();
  EXPECT_TRUE(ctx.screens.empty());
}

// With no match `popTo` takes off the whole stack, and unlike `pop()` it does not call `quit` when
// the last screen goes. A caller can therefore use it to clear the stack and go on.
TEST_F(ContextTest, PopToAScreenNotOnTheStackEmptiesItWithoutQuitting) {
  int quits = 0;
  ctx.quit = [&] { ++quits; };
  ctx.push(probe("a"));
  ctx.push(probe("b"));
  Probe stranger(events, "stranger");
  ctx.popTo(&stranger);
  EXPECT_TRUE(ctx.screens.empty());
  EXPECT_EQ(quits, 0);
  // A frame on an empty stack must still delete the retired screens.
  ctx.update(0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "a deleted"), 1);
}

TEST_F(ContextTest, PopToEntersTheTargetAgain) {
  ctx.push(probe("a"));
  Screen* a = ctx.screens.back().get();
  ctx.push(probe("b"));
  ctx.push(probe("c"));
  events.clear();
  ctx.popTo(a);
  // The screen passed on the way down, "b", is not entered, only the target is.
  EXPECT_EQ(events, (Strings{"a enter back"}));
  // Screens retire from the top, so `retired` holds c, then b. It is emptied from the back, which
  // gives "b deleted" before "c deleted", and after the remaining screen's update.
  ctx.update(0);
  EXPECT_EQ(events, (Strings{"a enter back", "a update", "b deleted", "c deleted"}))
      << "the last screen retired is deleted first";
}

TEST_F(ContextTest, ScreensWithTheSameMusicKeepOneLoop) {
  ctx.push(probe("lobby", "Music/one"));
  Sound const* first = ctx.music.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ctx.musicName, "Music/one");

  ctx.push(probe("tables", "Music/one"));
  EXPECT_EQ(ctx.music.get(), first);
  EXPECT_TRUE(ctx.music->isPlaying());

  ctx.push(probe("game", "Music/two"));
  EXPECT_EQ(ctx.musicName, "Music/two");
  EXPECT_NE(ctx.music, nullptr);

  // A screen with no music stops the loop of the one below and clears the name, rather than
  // letting it play on.
  ctx.push(probe("quiet"));
  EXPECT_EQ(ctx.music, nullptr);
  EXPECT_EQ(ctx.musicName, "");
}

// The name is recorded even though no sound came of it. Going back to "a" must also end the music
// of "b" instead of leaving it on.
TEST_F(ContextTest, MusicThatDoesNotLoadIsSilenceUntilTheNameChanges) {
  ctx.push(probe("a", "Music/missing"));
  EXPECT_EQ(ctx.music, nullptr);
  EXPECT_EQ(ctx.musicName, "Music/missing");
  ctx.push(probe("b", "Music/one"));
  EXPECT_NE(ctx.music, nullptr);
  ctx.pop();
  EXPECT_EQ(ctx.music, nullptr);
  EXPECT_EQ(ctx.musicName, "Music/missing");
}

TEST_F(ContextTest, ScreenThatPopsItselfInInputRunsToTheEnd) {
  ctx.push(probe("under"));
  ctx.push(probe("self"));
  auto& self = top();
  self.onInput = [&self](Context& c, Input const&) {
    // The pop enters "under" at once, while the handler of "self" is still on the call stack. The
    // popped screen must therefore be kept until the handler has returned, as the handler goes on
    // reading `self`.
    c.pop();
    // Still alive: the address sanitizer reports a use after free otherwise.
    self.events.push_back(self.name + " still running");
  };
  press(actions::Activate);
  EXPECT_EQ(events, (Strings{"under enter", "under hide", "self enter", "self input", "under enter back",
                             "self still running", "self deleted"}));
  // Input empties `retired` itself: no frame has run here, or "under update" would stand in the
  // list.
  EXPECT_TRUE(ctx.retired.empty());
}

TEST_F(ContextTest, ScreenThatPopsItselfInUpdateIsDeletedAtTheEndOfTheFrame) {
  ctx.push(probe("under"));
  ctx.push(probe("self"));
  auto& self = top();
  self.onUpdate = [&self](Context& c) {
    // The new screen is entered inside the call but gets no update in this frame, hence no "next
    // update" in the list below.
    c.replace(std::make_unique<Probe>(self.events, "next"));
    self.events.push_back(self.name + " still running");
  };
  events.clear();
  ctx.update(0.01);
  EXPECT_EQ(events, (Strings{"self update", "next enter", "self still running", "self deleted"}));
}

// The held key's repeat is missing from the log but still reaches the screen, so three log lines
// stand against four events: press, repeat, release and the press of 52.
TEST_F(ContextTest, InputLogsPressesAndReleasesButNotRepeats) {
  ctx.push(probe("a"));
  press(actions::Down);
  press(actions::Down, true);
  release(actions::Down);
  press(52);
  EXPECT_EQ(logLines("input: "),
            (Strings{"input: action 2 down", "input: action 2 up", "input: action 52 down"}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "a input"), 4) << "every event reaches the top screen";
}

TEST_F(ContextTest, InputWithAnEmptyStackDoesNothing) {
  press(actions::Activate);
  EXPECT_TRUE(events.empty());
}

// Two conditions must hold for the lower screen to run: it has `keepsRunning` set and the screen
// over it is a dialog. The dialog itself leaves no trace in `events`.
TEST_F(ContextTest, UpdateRunsTheScreenUnderADialogOnlyWhenItAsks) {
  ctx.push(probe("game"));
  ctx.push(dialog());
  events.clear();
  ctx.update(0.01);
  EXPECT_TRUE(events.empty());

  dynamic_cast<Probe&>(*ctx.screens.front()).keepsRunning = true;
  ctx.update(0.01);
  EXPECT_EQ(events, (Strings{"game update"}));

  // Here `keepsRunning` is still set, but the top screen is no dialog, so the game two places
  // below stays still.
  ctx.push(probe("cover"));
  events.clear();
  ctx.update(0.01);
  EXPECT_EQ(events, (Strings{"cover update"})) << "only under a dialog";
}

TEST_F(ContextTest, UpdateRunsTheNewTopWhenTheScreenUnderTheDialogChangedTheStack) {
  ctx.push(probe("game"));
  auto& game = top();
  game.keepsRunning = true;
  ctx.push(dialog());
  game.onUpdate = [&game](Context& c) {
    // Cleared before the pop because the game is updated twice in this frame, first under the
    // dialog and then as the top screen. Without this the second update would pop the game as
    // well.
    game.onUpdate = nullptr;
    c.pop();
  };
  events.clear();
  ctx.update(0.01);
  EXPECT_EQ(events, (Strings{"game update", "game update"}))
      << "the dialog closed, so the game is the top screen read again";
}

TEST_F(ContextTest, AFailingScreenUpdateDoesNotStallTheFrame) {
  ctx.push(probe("under"));
  ctx.push(probe("broken"));
  // Pops before it throws, so that a retired screen is waiting when the exception leaves the
  // update. The frame has to catch it, log its text and still reach the deletion.
  top().onUpdate = [](Context& c) {
    c.pop();
    throw std::runtime_error("boom");
  };
  ctx.topVoice().say("hello");
  ctx.update(0.01);
  EXPECT_EQ(events.back(), "broken deleted") << "retired screens are still deleted";
  EXPECT_EQ(logLines("screens: update failed"), (Strings{"screens: update failed: boom"}));
  EXPECT_EQ(output.spoken(), (Strings{"hello"})) << "speech ran before the screens";
}

TEST_F(ContextTest, TitleAsLineFollowsTheTopScreen) {
  // Set to true first, so that the false expected below has to come from the call. Afterwards push
  // and pop adjust the flag with no direct call.
  speech.allAsLines = true;
  ctx.titleAsLine();
  EXPECT_FALSE(speech.allAsLines) << "empty stack";

  ctx.push(probe("game"));
  EXPECT_TRUE(speech.allAsLines);
  EXPECT_EQ(shownQuietly(), (Strings{"game"}));

  ctx.push(menu("Pause"));
  EXPECT_FALSE(speech.allAsLines);
  ctx.pop();
  EXPECT_TRUE(speech.allAsLines);
}

// Of three calls one gets through: 2 comes before there is a host function, 5 is handed on
// unchanged, and 1 meets the setting turned off.
TEST_F(ContextTest, VibrateHandsTheKindOnWhenAllowed) {
  std::vector<Haptic> given;
  ctx.vibrate(2);  // no host function: nothing happens
  ctx.vibrateHost = [&](Haptic h) { given.push_back(h); };
  ctx.vibrate(5);
  settings.vibration = false;
  ctx.vibrate(1);
  EXPECT_EQ(given, (std::vector<Haptic>{5}));
}

// The time that passes between the lines here is the machine's: each
// figure is held to the span this side measured around it, never to a
// budget a loaded machine could miss.
double secondsSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

TEST_F(ContextTest, SinceUpdateStaysWithinItsRange) {
  // Taken before the update, so the span measured from here contains the one under test and the
  // upper bound holds however slow the machine is.
  auto const before = std::chrono::steady_clock::now();
  ctx.update(0);
  double const now = ctx.sinceUpdate();
  EXPECT_GE(now, 0.0);
  EXPECT_LE(now, secondsSince(before));
  // Setting `lastUpdate` by hand reaches both ends of the range: 5 s ago is cut to 1.0, and a time
  // 1 s ahead gives 0.0, not a negative figure.
  ctx.lastUpdate = std::chrono::steady_clock::now() - 5s;
  EXPECT_EQ(ctx.sinceUpdate(), 1.0) << "a paused host";
  ctx.lastUpdate = std::chrono::steady_clock::now() + 1s;
  EXPECT_EQ(ctx.sinceUpdate(), 0.0);
}

TEST_F(ContextTest, SinceUpdateDatesALateEventAfterASlowFrame) {
  // 300 ms since the frame began, the event made 100 ms ago: 200 ms in.
  auto const before = std::chrono::steady_clock::now();
  ctx.lastUpdate = before - 300ms;
  // The age of the event is taken off the time since the frame began: 0.3 - 0.1 = 0.2 s, plus
  // whatever passes before the call.
  ctx.inputAge = 0.1;
  double const made = ctx.sinceUpdate();
  ctx.inputAge = 0;
  EXPECT_GE(made, 0.2);
  EXPECT_LE(made, 0.2 + secondsSince(before));
}

TEST_F(ContextTest, DestructionDeletesRetiredThenStackNewestFirst) {
  {
    // Borrows the fixture's services through pointers. The inner block ends its life before the
    // check, while `events` and those services are still there.
    Context local;
    local.audio = &audio;
    local.speech = &speech;
    local.lang = &lang;
    local.settings = &settings;
    local.push(std::make_unique<Probe>(events, "a"));
    local.push(std::make_unique<Probe>(events, "b"));
    local.push(std::make_unique<Probe>(events, "c"));
    local.push(std::make_unique<Probe>(events, "d"));
    // Retires d, then c, and leaves a and b on the stack. Both lists are then emptied from the
    // back: c, d from the retired ones, b, a from the stack.
    local.popTo(local.screens[1].get());
    events.clear();
  }
  EXPECT_EQ(events, (Strings{"c deleted", "d deleted", "b deleted", "a deleted"}));
}

// A key's sound reaches the mix at once, not at the next frame: the test
// pulls the device without running a frame after the key.
TEST_F(ContextTest, ASoundAKeyStartsIsHeardBeforeTheNextFrame) {
  loud("Menus/beep_high");
  auto p = probe("Game");
  p->onInput = [](Context& c, Input const&) {
    c.audio->playOnce(paths::sound("Menus/beep_high"), Bus::Effects, 0.0f, 1.0f, 1.0f, 1.0f, 0.0);
  };
  ctx.push(std::move(p));
  ctx.update(0.01);
  press(actions::Activate);
  float top = 0;
  // The largest magnitude counts, as a sample may swing below zero.
  for (float s : backend->pull("", 2400)) top = std::max(top, std::fabs(s));
  EXPECT_GT(top, 0.1f);
}

}  // namespace
}  // namespace orv::test
