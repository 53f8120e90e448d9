// The options menu: its lines, the lists and step keys, validation, the
// defaults and back.

#include "table_fixture.h"

#include "api/orv.h"
#include "frame/menu_screen.h"
#include "games/hangman/options_menu.h"

namespace orv::test {
namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

// Opens the options menu on the screen stack and works it by keys, reading back its lines, its
// speech and the settings it hands over. The menu's callback appends to results, so an empty list
// means the caller was told nothing. Lines are picked by index: the settings come first, then
// validate, then defaults, which puts validate at 4 for a local game and at 7 for a server table.
// A list opened from a line is one more screen on top, so top() and lines() then refer to that
// list.
class HangmanOptionsTest : public HangmanTableTest {
 protected:
  MenuScreen& open(json const& current, bool table) {
    ctx.push(makeHangmanOptions(ctx, current, table, [this](Context&, json const& chosen) { results.push_back(chosen); }));
    // Drops what the opening said, so tests read only the answers to their keys.
    said();
    return top();
  }
  // Needs a screen on the stack, and throws std::bad_cast if the topmost one is not a menu.
  MenuScreen& top() { return dynamic_cast<MenuScreen&>(*ctx.screens.back()); }
  Strings lines() {
    Strings out;
    for (auto const& item : top().items) out.push_back(item.label());
    return out;
  }
  void key(Action a, bool repeat = false) { ctx.input(Input{a, true, repeat}); }
  void select(std::size_t line) { top().selected = line; }

  std::vector<json> results;
};

TEST_F(HangmanOptionsTest, LocalGameShowsFourOptions) {
  MenuScreen& menu = open(json::object(), false);
  EXPECT_EQ(menu.titleFn(), "hangman.options_title");
  EXPECT_EQ(menu.manualPage, "hangman");
  EXPECT_EQ(lines(), (Strings{"errors 6", "level easiest", "words 5 words", "language English", "hangman.opt_validate",
                              "hangman.opt_defaults"}));
  select(4);
  key(ORV_ACTION_STEP_UP);
  EXPECT_EQ(top().selected, 4u) << "no step on the validate line";
  key(actions::Activate);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], json::parse(R"({"errors": 6, "level": 1, "words": 5, "language": "en", "mode": "table_turns",
                                        "think_seconds": 0, "round_seconds": 120})"))
      << "all seven settings travel";
  EXPECT_TRUE(ctx.screens.empty());
}

TEST_F(HangmanOptionsTest, ServerTableShowsSevenAndKeepsValuesOffItsLists) {
  // Neither 45 nor 90 seconds is in its list. The labels show the entry below, no limit and 60 s,
  // while the settings keep the real numbers.
  open(json{{"think_seconds", 45}, {"round_seconds", 90}, {"mode", "chosen"}, {"language", "fr"}}, true);
  EXPECT_EQ(lines(), (Strings{"errors 6", "level easiest", "words 5 words", "language French",
                              "mode hangman.mode_chosen", "think hangman.think_none", "round 60 s",
                              "hangman.opt_validate", "hangman.opt_defaults"}));
  select(7);
  key(actions::Activate);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["think_seconds"], 45) << "unchanged unless chosen";
  EXPECT_EQ(results[0]["round_seconds"], 90);
}

TEST_F(HangmanOptionsTest, StepKeysStopAtTheEnds) {
  open(json{{"errors", 4}}, false);
  select(0);
  key(ORV_ACTION_STEP_DOWN);
  EXPECT_EQ(said(), Strings{"Top, 4"}) << "below the first entry: its end and the entry, as a menu";
  key(ORV_ACTION_STEP_DOWN, true);
  EXPECT_EQ(said(), Strings{}) << "a held key at the end says nothing";
  Strings steps;
  // Errors run from 4 to 10, so six steps climb the whole list and a seventh meets its end.
  for (int i = 0; i < 6; ++i) {
    key(ORV_ACTION_STEP_UP);
    for (auto const& w : said()) steps.push_back(w);
  }
  EXPECT_EQ(steps, (Strings{"5", "6", "7", "8", "9", "10"}));
  EXPECT_EQ(shownQuietly().back(), "errors 10");
  key(ORV_ACTION_STEP_UP);
  EXPECT_EQ(said(), Strings{"Bottom, 10"});
  select(3);
  key(ORV_ACTION_STEP_UP);
  EXPECT_EQ(said(), Strings{"Bottom, English"});
  // The right key steps like the step-up key.
  key(ORV_ACTION_RIGHT);
  EXPECT_EQ(said(), Strings{"Bottom, English"});
}

TEST_F(HangmanOptionsTest, AListStoresTheChoice) {
  open(json::object(), false);
  select(2);
  key(actions::Activate);
  ASSERT_EQ(ctx.screens.size(), 2u);
  EXPECT_EQ(top().titleFn(), "words 5 words");
  EXPECT_EQ(lines(), (Strings{"1 words", "5 words", "10 words", "20 words"}));
  // The list opens on the current value, 5 words at index 1.
  EXPECT_EQ(top().selected, 1u);
  top().selected = 3;
  key(actions::Activate);
  ctx.update(0.01);
  ASSERT_EQ(ctx.screens.size(), 1u);
  EXPECT_EQ(lines()[2], "words 20 words");
  key(actions::Activate);
  top().selected = 0;
  key(actions::Back);
  ctx.update(0.01);
  EXPECT_EQ(lines()[2], "words 20 words") << "back in a list changes nothing";
}

TEST_F(HangmanOptionsTest, DefaultsThenBackLeaveTheCallerAlone) {
  lang.code = "de";
  open(json{{"errors", 9}, {"level", 4}}, false);
  EXPECT_EQ(lines()[0], "errors 9");
  EXPECT_EQ(lines()[3], "language English") << "neither French nor English: the English list";
  select(5);
  key(actions::Activate);
  EXPECT_EQ(said(), Strings{"hangman.opt_defaults_done"});
  EXPECT_EQ(lines()[0], "errors 6");
  EXPECT_EQ(top().selected, 5u);
  key(actions::Back);
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(ctx.screens.empty());
}

}  // namespace
}  // namespace orv::test
