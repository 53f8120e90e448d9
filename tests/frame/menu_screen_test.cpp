/*
 * Drives a MenuScreen with key presses and direct calls, then checks the selected line, what was
 * spoken or only shown, which sound was heard and which screens are left on the stack. A typical
 * test pushes the three-line menu from the fixture, presses actions and calls drain() before
 * reading spoken(). The recorded output keeps piling up, so a test that wants only the newest
 * speech clears output.calls first. Sounds are told apart by loud(), which names the one that
 * peak() will hear.
 */
#include "frame/menu_screen.h"

#include <gtest/gtest.h>

#include "frame/display.h"
#include "frame_fixture.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;

class MenuTest : public FrameTest {
 protected:
  // A menu of three lines "A", "B", "C" titled "Menu"; activating a line
  // records it.
  std::unique_ptr<MenuScreen> menu(std::size_t selected = 0) {
    std::vector<MenuItem> items;
    // Both lambdas copy the label, since the loop variable is gone by the time the menu calls
    // them. The action also holds this, so the fixture must outlive the menu.
    for (std::string label : {"A", "B", "C"})
      items.push_back({[label] { return label; }, [this, label](Context&) { ran.push_back(label); }});
    return std::make_unique<MenuScreen>([] { return std::string("Menu"); }, std::move(items), selected);
  }

  // Pushes a menu and forgets what its entry said.
  MenuScreen& pushMenu(std::unique_ptr<MenuScreen> m) {
    // Taken before the move: the screen keeps its address when ownership passes to the context, so
    // the reference holds until the menu is popped.
    MenuScreen& ref = *m;
    ctx.push(std::move(m));
    drain();
    output.calls.clear();
    return ref;
  }

  Strings ran;
};

TEST_F(MenuTest, ConstructorClampsTheSelectionToTheList) {
  struct Case {
    std::size_t lines;
    std::size_t asked;
    std::size_t selected;
  };
  // Three lines allow 0 to 2, so asking for 3 or 1000 gives 2. With no lines the last index would
  // be 0 - 1, which wraps to a huge std::size_t, so the empty list needs its own answer, 0.
  for (auto const& c : {Case{3, 0, 0}, Case{3, 2, 2}, Case{3, 3, 2}, Case{3, 1000, 2}, Case{0, 5, 0}}) {
    std::vector<MenuItem> items(c.lines);
    MenuScreen m({}, std::move(items), c.asked);
    EXPECT_EQ(m.selected, c.selected) << c.lines << " lines, asked " << c.asked;
    EXPECT_FALSE(m.dialog);
    EXPECT_FALSE(m.sayTitleAgain);
    EXPECT_TRUE(m.notice.empty());
    EXPECT_FALSE(m.onBack);
  }
}

TEST_F(MenuTest, FirstEntrySaysTitleThenLineAndComingBackOnlyTheLine) {
  ctx.push(menu(1));
  drain();
  EXPECT_EQ(spoken(), (Strings{"Menu", "B"}));

  output.calls.clear();
  ctx.push(probe("over"));
  ctx.pop();
  drain();
  EXPECT_EQ(spoken(), (Strings{"B"})) << "the title is not repeated on the way back";
}

TEST_F(MenuTest, NoticeAndSayTitleAgainLastOneEntry) {
  auto& m = pushMenu(menu());
  ctx.push(probe("over"));
  // Set while the menu is covered, so the entry caused by pop() uses them up. The notice comes
  // ahead of the title, and the title ahead of the line.
  m.notice = "Saved";
  m.sayTitleAgain = true;
  ctx.pop();
  drain();
  EXPECT_EQ(spoken(), (Strings{"Saved", "Menu", "A"}));
  EXPECT_TRUE(m.notice.empty());
  EXPECT_FALSE(m.sayTitleAgain);

  output.calls.clear();
  ctx.push(probe("over again"));
  ctx.pop();
  drain();
  EXPECT_EQ(spoken(), (Strings{"A"}));
}

TEST_F(MenuTest, NativeMenusShowTheLineWithoutSpeakingIt) {
  ctx.nativeMenus = true;
  ctx.push(menu(2));
  drain();
  EXPECT_EQ(spoken(), (Strings{"Menu"})) << "the title is still said on first entry";
  EXPECT_EQ(shownQuietly(), (Strings{"C"}));
  // Back where the player was (a side view or a sheet closed): the host's
  // list takes the focus and is read there.
  output.calls.clear();
  ctx.screens.back()->where(ctx);
  drain();
  EXPECT_TRUE(spoken().empty());
}

TEST_F(MenuTest, MovesSayTheNewLineAndStopAtTheEdges) {
  auto& m = pushMenu(menu());
  struct Step {
    Action action;
    std::size_t selected;
    std::string said;
  };
  // One menu runs through all the steps, so each starts where the last one ended: Down goes 0 to
  // 1, then 2, and the third stays at 2 with the edge named before the line. First and Last answer
  // at their own edge just as the arrows do.
  for (auto const& s : {Step{actions::Down, 1, "B"}, Step{actions::Down, 2, "C"},
                        Step{actions::Down, 2, "Bottom, C"}, Step{actions::Up, 1, "B"},
                        Step{actions::First, 0, "A"}, Step{actions::First, 0, "Top, A"},
                        Step{actions::Up, 0, "Top, A"}, Step{actions::Last, 2, "C"},
                        Step{actions::Last, 2, "Bottom, C"}}) {
    output.calls.clear();
    press(s.action);
    drain();
    EXPECT_EQ(m.selected, s.selected) << "action " << s.action;
    EXPECT_EQ(spoken(), (Strings{s.said})) << "action " << s.action;
  }
  EXPECT_TRUE(ran.empty());
}

TEST_F(MenuTest, MovePlaysTheSoundOfItsDirection) {
  loud("Menus/move_down");
  pushMenu(menu(1));
  press(actions::Up);
  EXPECT_EQ(peak(), 0.0f) << "moving up plays the other sound";
  press(actions::Last);
  EXPECT_GT(peak(), 0.1f) << "last moves down";
}

TEST_F(MenuTest, EdgeSoundFollowsTheBorderSetting) {
  loud("Menus/edge");
  pushMenu(menu());
  // Changed with the menu already open, so the setting has to be read at the press rather than
  // kept from construction.
  settings.borderSound = false;
  press(actions::Up);
  EXPECT_EQ(peak(), 0.0f);
  drain();
  settings.borderSound = true;
  press(actions::Up);
  EXPECT_GT(peak(), 0.1f);
  drain();
  EXPECT_EQ(spoken(), (Strings{"Top, A", "Top, A"})) << "the phrase is said either way";
}

TEST_F(MenuTest, HeldArrowsRepeatButHeldActivateAndBackRunOnce) {
  auto& m = pushMenu(menu());
  press(actions::Down);
  press(actions::Down, true);
  EXPECT_EQ(m.selected, 2u);

  press(actions::Activate);
  press(actions::Activate, true);
  press(actions::Select, true);
  EXPECT_EQ(ran, (Strings{"C"}));

  int backs = 0;
  m.onBack = [&](Context&) { ++backs; };
  press(actions::Back);
  press(actions::Back, true);
  EXPECT_EQ(backs, 1);
}

TEST_F(MenuTest, AnArrowHeldAgainstTheEdgeSaysItOnce) {
  auto& m = pushMenu(menu(1));
  Strings said;
  auto key = [&](Action action, bool repeat) {
    output.calls.clear();
    press(action, repeat);
    drain();
    for (std::string const& s : spoken()) said.push_back(s);
  };
  // Held down from B: C, then the edge once however long it repeats; a new
  // press says it again, and so does a hold that comes back to it.
  key(actions::Down, false);
  for (int i = 0; i < 5; ++i) key(actions::Down, true);
  EXPECT_EQ(said, (Strings{"C", "Bottom, C"}));
  said.clear();
  // From C: a fresh Down names the edge, the repeat is silent, held Up reaches B and held Down
  // returns to C. That movement makes the edge news again, so the last repeat names it.
  for (auto [action, repeat] : {std::pair{actions::Down, false}, {actions::Down, true}, {actions::Up, true},
                                {actions::Down, true}, {actions::Down, true}})
    key(action, repeat);
  EXPECT_EQ(said, (Strings{"Bottom, C", "B", "C", "Bottom, C"}));
  EXPECT_EQ(m.selected, 2u);
}

TEST_F(MenuTest, ReleasesNeverMoveOrActivate) {
  auto& m = pushMenu(menu(1));
  for (Action a : {actions::Up, actions::Down, actions::First, actions::Last, actions::Activate,
                   actions::Select, actions::Back})
    release(a);
  EXPECT_EQ(m.selected, 1u);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(ctx.screens.size(), 1u);
  drain();
  EXPECT_TRUE(spoken().empty());
}

TEST_F(MenuTest, ActivateAndSelectRunTheItemWithTheSelectSound) {
  loud("Menus/select");
  auto& m = pushMenu(menu(1));
  press(actions::Activate);
  EXPECT_GT(peak(), 0.1f);
  m.selected = 2;
  press(actions::Select);
  EXPECT_EQ(ran, (Strings{"B", "C"}));
}

TEST_F(MenuTest, ItemWithoutActionOnlyPlaysTheSelectSound) {
  loud("Menus/select");
  auto m = menu();
  m->items[0].action = nullptr;
  pushMenu(std::move(m));
  press(actions::Activate);
  EXPECT_GT(peak(), 0.1f);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(ctx.screens.size(), 1u);
}

TEST_F(MenuTest, AnItemMayReplaceTheListWhileItRuns) {
  auto& m = pushMenu(menu());
  bool ranToTheEnd = false;
  std::string const keep = "captured text that must outlive the rebuild";
  // Assigning items destroys the stored action while it is running, together with its copy of
  // keep. The menu therefore has to run an action that it holds apart from the list, or the read
  // that follows would touch a destroyed string.
  m.items[0].action = [&m, &ranToTheEnd, keep](Context&) {
    m.items = {MenuItem{[] { return std::string("Only"); }, nullptr}};
    ranToTheEnd = keep.size() > 10;  // reads its own capture after the rebuild
  };
  press(actions::Activate);
  EXPECT_TRUE(ranToTheEnd);
  EXPECT_EQ(m.items.size(), 1u);
}

TEST_F(MenuTest, BackRunsOnBackOrPopsTheMenu) {
  ctx.push(probe("under"));
  auto& m = pushMenu(menu());
  int backs = 0;
  m.onBack = [&](Context&) { ++backs; };
  press(actions::Back);
  EXPECT_EQ(backs, 1);
  EXPECT_EQ(ctx.screens.size(), 2u);

  m.onBack = nullptr;
  press(actions::Back);
  ASSERT_EQ(ctx.screens.size(), 1u);
  EXPECT_EQ(events.back(), "under enter back");
}

TEST_F(MenuTest, EmptyMenuAnswersOnlyBack) {
  ctx.push(probe("under"));
  auto& m = pushMenu(std::make_unique<MenuScreen>(nullptr, std::vector<MenuItem>{}, 0));
  for (Action a : {actions::Up, actions::Down, actions::First, actions::Last, actions::Activate})
    press(a);
  drain();
  EXPECT_TRUE(spoken().empty());
  EXPECT_EQ(m.selected, 0u);
  press(actions::Back);
  EXPECT_EQ(ctx.screens.size(), 1u);
}

TEST_F(MenuTest, ChooseChecksTheLineAndGoesThroughInput) {
  // A subclass that overrides input must see the host's activation.
  class Counting : public MenuScreen {
   public:
    using MenuScreen::MenuScreen;
    void input(Context& ctx, Input const& in) override {
      seen.push_back(in.action);
      MenuScreen::input(ctx, in);
    }
    std::vector<Action> seen;
  };
  // Copied out, because the temporary menu is destroyed at the end of this statement.
  auto items = menu()->items;
  items[1].action = nullptr;
  auto owned = std::make_unique<Counting>([] { return std::string("Menu"); }, std::move(items), 0);
  auto& m = *owned;
  pushMenu(std::move(owned));

  // Valid lines are 0 to 2. A number on either side is turned away before the selection changes or
  // input() is called.
  m.choose(ctx, -1);
  m.choose(ctx, 3);
  EXPECT_EQ(m.selected, 0u);
  EXPECT_TRUE(m.seen.empty());

  m.choose(ctx, 2);
  EXPECT_EQ(m.selected, 2u);
  EXPECT_EQ(m.seen, (std::vector<Action>{actions::Activate}));
  EXPECT_EQ(ran, (Strings{"C"}));

  loud("Menus/select");
  m.choose(ctx, 1);
  EXPECT_EQ(peak(), 0.0f) << "a line without action reads itself instead";
  drain();
  EXPECT_EQ(spoken(), (Strings{"B"}));
  EXPECT_EQ(m.seen.size(), 1u);
}

TEST_F(MenuTest, FocusSelectsAndShowsTheLineQuietly) {
  auto& m = pushMenu(menu());
  m.focus(ctx, 2);
  m.focus(ctx, 3);
  m.focus(ctx, -1);
  EXPECT_EQ(m.selected, 2u);
  EXPECT_EQ(shownQuietly(), (Strings{"C"}));
  drain();
  EXPECT_TRUE(spoken().empty());
}

TEST_F(MenuTest, DialogHelpRepeatsTheQuestionAndPlainHelpExplains) {
  auto& m = pushMenu(menu(1));
  m.help(ctx);
  drain();
  EXPECT_EQ(spoken(), (Strings{"Menu. Menu help"})) << "what the menu is, then its keys";

  output.calls.clear();
  // A dialog's help says the title and the current line as two texts, where a plain menu joins its
  // title and the key help into one.
  m.dialog = true;
  m.help(ctx);
  drain();
  EXPECT_EQ(spoken(), (Strings{"Menu", "B"}));
}

TEST_F(MenuTest, WhereSaysTheCurrentLine) {
  auto& m = pushMenu(menu(2));
  m.where(ctx);
  drain();
  EXPECT_EQ(spoken(), (Strings{"C"}));
}

TEST_F(MenuTest, DisplayShowsTitleLinesAndSelection) {
  auto m = menu(1);
  // An item with no label function still takes its place as an empty line, so line numbers keep
  // matching items.
  m->items.push_back({nullptr, nullptr});
  Display d;
  m->display(ctx, d);
  EXPECT_EQ(d.title, "Menu");
  EXPECT_EQ(d.lines, (Strings{"A", "B", "C", ""}));
  EXPECT_EQ(d.selected, 1);

  MenuScreen empty(nullptr, {}, 0);
  Display e;
  empty.display(ctx, e);
  EXPECT_EQ(e.title, "");
  EXPECT_TRUE(e.lines.empty());
  // The menu itself keeps selected at 0 when empty, but the display reports -1 since no line
  // exists to mark.
  EXPECT_EQ(e.selected, -1);
  EXPECT_EQ(empty.music(), "Menus/menu_music");
}

}  // namespace
}  // namespace orv::test
