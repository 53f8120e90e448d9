// The options menu: its lines with their values, the lists of choices, the
// step keys, validation, the defaults, and leaving without a change.

#include <algorithm>

#include "api/orv.h"
#include "frame/menu_screen.h"
#include "games/president/options_menu.h"
#include "table_fixture.h"

namespace orv::president::test {
namespace {

using nlohmann::json;
using Lines = std::vector<std::string>;

// The menu works on its own values and hands them over through the callback. `done` counts those
// calls and `result` keeps the last values, so a test can tell a validated change from one that
// was given up.
class Options : public TableTest {
 protected:
  MenuScreen& open(json const& current) {
    ctx.push(makePresidentOptions(ctx, current, [this](Context&, json const& edited) {
      ++done;
      result = edited;
    }));
    return top();
  }
  // The cast to a reference throws if the top screen is not a menu, which fails the test. It needs
  // a screen on the stack, so tests of a closed menu look at ctx.screens instead.
  MenuScreen& top() { return dynamic_cast<MenuScreen&>(*ctx.screens.back()); }
  void key(Action action, bool repeat = false) { ctx.input(Input{action, true, repeat}); }
  std::string label(std::size_t i) { return top().items[i].label(); }
  std::string line(char const* key, std::string const& value) { return phrase(key, {Arg("value", value)}); }
  // Gives only the last line spoken since the previous look, or an empty string when nothing was
  // said. Earlier lines are taken along with it, so each call reports on the keys pressed just
  // before.
  std::string said() {
    drain();
    Lines const all = spoken();
    return all.empty() ? std::string() : all.back();
  }

  int done = 0;
  json result;
};

TEST_F(Options, LinesShowTheCurrentValues) {
  // An empty object stands for a caller with nothing stored, so the values shown are the defaults.
  MenuScreen& menu = open(json::object());
  EXPECT_EQ(menu.titleFn(), lang.get("president.options_title"));
  EXPECT_EQ(menu.manualPage, "president");
  // The four options are at indices 0 to 3, validate at 4 and the defaults at 5; the other tests
  // select lines by these numbers.
  ASSERT_EQ(menu.items.size(), 6u);
  EXPECT_EQ(label(0), line("president.opt_trick", lang.get("president.trick_0")));
  EXPECT_EQ(label(1), line("president.opt_first", lang.get("president.first_draw")));
  EXPECT_EQ(label(2), line("president.opt_revolution", lang.get("president.no_option")));
  EXPECT_EQ(label(3), line("president.opt_think", lang.get("president.no_limit")));
  EXPECT_EQ(label(4), lang.get("president.opt_validate"));
  EXPECT_EQ(label(5), lang.get("president.opt_defaults"));
  ctx.pop();
  open(json{{"trick", 2}, {"first", 1}, {"revolution", true}, {"think_seconds", 45}});
  EXPECT_EQ(label(0), line("president.opt_trick", lang.get("president.trick_2")));
  EXPECT_EQ(label(1), line("president.opt_first", lang.get("president.first_three")));
  EXPECT_EQ(label(2), line("president.opt_revolution", lang.get("president.yes_option")));
  EXPECT_EQ(label(3), line("president.opt_think", phrase("president.seconds_n", {Arg("n", 45)})));
}

TEST_F(Options, AListOfChoicesStoresTheOneChosen) {
  open(json::object());
  // Kept before the list opens, because the list takes the line, with its old value, as its title.
  std::string const trickLine = label(0);
  key(ORV_ACTION_ACTIVATE);  // the trick line
  MenuScreen& list = top();
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_EQ(list.selected, 0u);
  EXPECT_EQ(list.titleFn(), trickLine);
  // The position in the list is also the value stored: the third choice gives trick 2 in the
  // result below.
  list.selected = 2;
  key(ORV_ACTION_ACTIVATE);
  EXPECT_EQ(top().items.size(), 6u) << "back in the options";
  EXPECT_EQ(said(), label(0)) << "the line is presented with its new value";
  EXPECT_EQ(label(0), line("president.opt_trick", lang.get("president.trick_2")));

  top().selected = 3;
  key(ORV_ACTION_ACTIVATE);
  // Nine thinking times, the first being no limit; the step test below counts on this number.
  EXPECT_EQ(top().items.size(), 9u);
  key(ORV_ACTION_BACK);  // back changes nothing
  EXPECT_EQ(label(3), line("president.opt_think", lang.get("president.no_limit")));

  top().selected = 4;
  key(ORV_ACTION_ACTIVATE);
  EXPECT_EQ(done, 1);
  // The options that were not touched are written out with their defaults, so the caller gets a
  // complete object and has nothing to merge.
  EXPECT_EQ(result, (json{{"trick", 2}, {"first", 0}, {"revolution", false}, {"think_seconds", 0}}));
  EXPECT_TRUE(ctx.screens.empty());
}

TEST_F(Options, StepKeysMoveWithinTheListWithoutWrapping) {
  open(json::object());
  top().selected = 2;  // revolution
  spoken();
  // From no, the first of two choices, to yes, the last; one more step up has nowhere to go.
  key(ORV_ACTION_STEP_UP);
  EXPECT_EQ(said(), lang.get("president.yes_option"));
  EXPECT_EQ(label(2), line("president.opt_revolution", lang.get("president.yes_option")));
  auto const& calls = output.calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "quiet:" + label(2)), calls.end()) << "the new line, shown quietly";
  key(ORV_ACTION_STEP_UP);
  EXPECT_EQ(said(), lang.get("platform.last") + ", " + lang.get("president.yes_option"))
      << "past the end: the end and the current value, as a menu";
  key(ORV_ACTION_STEP_UP, true);
  EXPECT_EQ(said(), "") << "a held key says nothing more";
  // The first step goes back to no and the second runs into the beginning. Only the last line is
  // looked at, so the expected one names the end of the list.
  key(ORV_ACTION_STEP_DOWN);
  key(ORV_ACTION_STEP_DOWN);
  EXPECT_EQ(said(), lang.get("platform.first") + ", " + lang.get("president.no_option"));

  // Left and Right step as Shift with the arrows.
  key(ORV_ACTION_RIGHT);
  EXPECT_EQ(said(), lang.get("president.yes_option"));
  key(ORV_ACTION_LEFT);
  EXPECT_EQ(said(), lang.get("president.no_option"));

  top().selected = 3;  // thinking time
  // Eight steps lead from the first of the nine entries to the last, 60 seconds, without touching
  // the end; the next key does.
  for (int i = 0; i < 8; ++i) key(ORV_ACTION_STEP_UP);
  EXPECT_EQ(said(), phrase("president.seconds_n", {Arg("n", 60)}));
  key(ORV_ACTION_RIGHT);
  EXPECT_EQ(said(), lang.get("platform.last") + ", " + phrase("president.seconds_n", {Arg("n", 60)}));

  top().selected = 4;  // validate: the step keys do nothing here
  key(ORV_ACTION_STEP_UP);
  key(ORV_ACTION_RIGHT);
  EXPECT_EQ(said(), "");

  // A host presenting the lines itself shows the line renamed, which the
  // screen reader reads: the value is not said again; an end still is.
  ctx.nativeMenus = true;
  // The revolution line stands at no after the earlier steps, so Right and then Left are real
  // changes and the second Left runs into the beginning.
  top().selected = 2;
  key(ORV_ACTION_RIGHT);
  EXPECT_EQ(said(), "");
  EXPECT_EQ(label(2), line("president.opt_revolution", lang.get("president.yes_option")));
  key(ORV_ACTION_LEFT);
  EXPECT_EQ(said(), "");
  key(ORV_ACTION_LEFT);
  EXPECT_EQ(said(), lang.get("platform.first") + ", " + lang.get("president.no_option"));
}

TEST_F(Options, AnUnlistedThinkingTimeIsKeptUnlessChanged) {
  // 12 is not among the times the list offers. The line falls back to showing no limit, but the
  // number itself stays in the edited values and comes out again on validation.
  open(json{{"think_seconds", 12}});
  EXPECT_EQ(label(3), line("president.opt_think", lang.get("president.no_limit")));
  top().selected = 4;
  key(ORV_ACTION_ACTIVATE);
  EXPECT_EQ(result["think_seconds"], 12);
}

TEST_F(Options, DefaultsThenBackLeaveTheCallerUntouched) {
  // Both values differ from the defaults, so a reset that did nothing would show in the trick
  // line.
  open(json{{"trick", 1}, {"revolution", true}});
  top().selected = 5;
  key(ORV_ACTION_ACTIVATE);
  EXPECT_EQ(said(), lang.get("president.opt_defaults_done"));
  EXPECT_EQ(top().selected, 5u);
  EXPECT_EQ(label(0), line("president.opt_trick", lang.get("president.trick_0")));
  key(ORV_ACTION_BACK);
  // The defaults were set only in the menu's own values. Going back drops them without the
  // callback, so the caller keeps trick 1 and revolution on.
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(ctx.screens.empty());
}

}  // namespace
}  // namespace orv::president::test
