/*
 * Checks the poker options menu and the record through which a local poker table is described,
 * opened and resumed. The menu tests push the menu over a JSON object of options, move the
 * selection or send keys, and read the labels or the last spoken line. Edits stay inside the menu
 * until it is validated; only then does the callback fill result and set done. The last two tests
 * go through the record instead and look at what is kept in stored().
 */
#include "api/orv.h"
#include "base/json.h"
#include "frame/menu_screen.h"
#include "frame/saved_games.h"
#include "games/game_list.h"
#include "games/poker/local_game.h"
#include "games/poker/options_menu.h"
#include "table_fixture.h"

namespace orv::poker::test {
namespace {

// done tells whether the callback has run since the last open(). result is not cleared between
// menus and may still hold earlier edits, so ask done first.
class PokerOptionsTest : public PokerTableTest {
 protected:
  // The menu pushed over `current`; edits land in `result`.
  MenuScreen& open(nlohmann::json const& current) {
    done = false;
    ctx.push(makePokerOptions(ctx, current, [this](Context&, nlohmann::json const& edited) {
      done = true;
      result = edited;
    }));
    return menu();
  }
  // The top screen must be a MenuScreen. That is the options menu, or the value list while one is
  // open over it, so the same call can mean another menu after a key.
  MenuScreen& menu() { return *dynamic_cast<MenuScreen*>(ctx.screens.back().get()); }
  std::string line(std::size_t i) { return menu().items[i].label(); }
  void select(std::size_t i) { menu().selected = i; }
  // What the last step said at once.
  std::string heard() {
    // Taking the lines also empties them: a second call with no step between gives an empty text,
    // which the held-key check relies on.
    drain();
    auto const all = spoken();
    clearSpoken();
    return all.empty() ? "" : all.back();
  }
  void validate() {
    // Entry 6 validates; entry 7, used further down, restores the defaults.
    select(6);
    keyOnTop(ORV_ACTION_ACTIVATE);
  }

  bool done = false;
  nlohmann::json result;
};

TEST_F(PokerOptionsTest, LinesShowTheirValuesFromEmptyOrLoadedOptions) {
  open(nlohmann::json::object());
  ASSERT_EQ(menu().items.size(), 8u);
  EXPECT_EQ(line(0), phrase("poker.opt_stack", {Arg("value", "5000")}));
  EXPECT_EQ(line(2), phrase("poker.opt_rise", {Arg("value", phrase("poker.every_minutes", {Arg("n", 10)}))}));
  EXPECT_EQ(line(5), phrase("poker.opt_think", {Arg("value", phrase("poker.no_limit"))}));
  ctx.screens.clear();
  // Blinds that never rise are said so; minutes outside the list show as its
  // first entry and are handed on unchanged.
  open(nlohmann::json{{"stack", 1000}, {"limit", 3}, {"blind_minutes", 0}, {"think_seconds", 8}});
  EXPECT_EQ(line(2), phrase("poker.opt_rise", {Arg("value", phrase("poker.rise_never"))}));
  EXPECT_EQ(line(3), phrase("poker.opt_limit", {Arg("value", phrase("poker.limit_3"))}));
  EXPECT_EQ(line(5), phrase("poker.opt_think", {Arg("value", phrase("poker.no_limit"))}));
  validate();
  ASSERT_TRUE(done);
  // Zero is a choice and not a missing value: it must not come back as the default of 10 minutes.
  EXPECT_EQ(result["blind_minutes"], 0);
  EXPECT_EQ(result["think_seconds"], 8);
  EXPECT_EQ(result["stack"], 1000);
}

TEST_F(PokerOptionsTest, StepKeysWalkTheListsWithoutWrapping) {
  open(nlohmann::json::object());
  select(2);  // 10 minutes
  ctx.input(Input{ORV_ACTION_STEP_UP, true, false});
  EXPECT_EQ(heard(), phrase("poker.every_minutes", {Arg("n", 12)}));
  // From 12, five presses are enough to reach 30, the last entry; heard() compares only the last
  // of their lines.
  for (int i = 0; i < 5; ++i) ctx.input(Input{ORV_ACTION_STEP_UP, true, false});
  EXPECT_EQ(heard(), "Bottom, " + phrase("poker.every_minutes", {Arg("n", 30)}));
  ctx.input(Input{ORV_ACTION_STEP_UP, true, false});
  EXPECT_EQ(heard(), "Bottom, " + phrase("poker.every_minutes", {Arg("n", 30)}));
  ctx.input(Input{ORV_ACTION_STEP_UP, true, true});  // a held key at the end says nothing
  EXPECT_EQ(heard(), "");
  select(4);
  ctx.input(Input{ORV_ACTION_STEP_DOWN, true, false});
  EXPECT_EQ(heard(), "Top, " + phrase("poker.no_limit"));
  ctx.screens.clear();
  // From blinds that never rise, up reaches the first entry.
  open(nlohmann::json{{"limit", 0}, {"blind_minutes", 0}});
  select(2);
  // There is nothing above blinds that never rise, so the step stays there and is answered as the
  // top of the list.
  ctx.input(Input{ORV_ACTION_STEP_DOWN, true, false});
  EXPECT_EQ(heard(), "Top, " + phrase("poker.rise_never"));
  ctx.input(Input{ORV_ACTION_STEP_UP, true, false});
  EXPECT_EQ(heard(), phrase("poker.every_minutes", {Arg("n", 2)}));
}

TEST_F(PokerOptionsTest, ListsStoreTheChoiceAndReturn) {
  open(nlohmann::json::object());
  select(3);
  keyOnTop(ORV_ACTION_ACTIVATE);
  ASSERT_EQ(ctx.screens.size(), 2u);
  EXPECT_EQ(menu().selected, 0u);
  // The list opened on the current value, entry 0; entry 2 is the limit whose value is 2.
  menu().selected = 2;
  keyOnTop(ORV_ACTION_ACTIVATE);
  // The update lets the closed list leave the stack, so that line() reads the options menu again.
  ctx.update(0);
  ASSERT_EQ(ctx.screens.size(), 1u);
  EXPECT_EQ(line(3), phrase("poker.opt_limit", {Arg("value", phrase("poker.limit_2"))}));
}

TEST_F(PokerOptionsTest, TypedNumbersAreCheckedAndValidationNeedsTwoBlinds) {
  // typed answers the forms in turn and forms is how many were shown. A refused number brings the
  // form again, and with no further text the old 5000 stays. So "0" then "800" takes two forms and
  // gives 800, while 10000001, one above the limit, takes two and changes nothing.
  struct Case {
    std::vector<std::string> typed;
    std::int64_t stack;
    std::size_t forms;
  };
  Case const cases[] = {{{"1 000"}, 1000, 1},      {{"0"}, 5000, 2},        {{"12x"}, 5000, 2},
                        {{"1234567890"}, 5000, 2}, {{"10000001"}, 5000, 2}, {{"0", "800"}, 800, 2}};
  for (auto const& c : cases) {
    open(nlohmann::json::object());
    formTitles.clear();
    formValues.clear();
    typed = c.typed;
    select(0);
    keyOnTop(ORV_ACTION_ACTIVATE);
    EXPECT_EQ(formTitles.size(), c.forms);
    if (formTitles.size() >= 2) {
      EXPECT_TRUE(formTitles[1].starts_with(phrase("poker.opt_between", {Arg("max", 10'000'000)})));
      // The second form comes back holding the refused text, so it can be corrected instead of
      // typed anew.
      EXPECT_EQ(formValues[1], c.typed[0]);
    }
    validate();
    ASSERT_TRUE(done);
    EXPECT_EQ(result["stack"], c.stack) << c.typed[0];
    ctx.screens.clear();
  }
  // The small blind is typed the same way, up to a million.
  for (auto const& [text, blind] : {std::pair<std::string, std::int64_t>{"2 000", 2000}, {"1000001", 25}}) {
    open(nlohmann::json::object());
    formTitles.clear();
    typed = {text};
    select(1);
    keyOnTop(ORV_ACTION_ACTIVATE);
    // 25 is the default that a refused entry leaves in place, so it marks the refused case here.
    // The accepted 2000 also passes validation, since twice that is 4000 and the default stack is
    // 5000.
    if (blind == 25) {
      ASSERT_EQ(formTitles.size(), 2u);
      EXPECT_TRUE(formTitles[1].starts_with(phrase("poker.opt_between", {Arg("max", 1'000'000)})));
    }
    validate();
    ASSERT_TRUE(done);
    EXPECT_EQ(result["small_blind"], blind) << text;
    ctx.screens.clear();
  }
  // A stack of exactly two small blinds validates; less does not.
  open(nlohmann::json{{"stack", 50}, {"small_blind", 25}, {"limit", 0}});
  validate();
  EXPECT_TRUE(done);
  ctx.screens.clear();
  open(nlohmann::json{{"stack", 49}, {"small_blind", 25}, {"limit", 0}});
  validate();
  // open() has reset done, so false here means that validating called nothing back.
  EXPECT_FALSE(done);
  EXPECT_EQ(heard(), phrase("poker.opt_blind_too_big"));
}

TEST_F(PokerOptionsTest, DefaultsThenBackLeaveTheCallersOptions) {
  open(nlohmann::json{{"stack", 900}, {"limit", 4}});
  select(7);
  keyOnTop(ORV_ACTION_ACTIVATE);
  EXPECT_EQ(heard(), phrase("poker.opt_defaults_done"));
  EXPECT_EQ(line(0), phrase("poker.opt_stack", {Arg("value", "5000")}));
  // The defaults replaced 900 in the menu only; leaving by Back does not run the callback, so the
  // caller keeps what it handed in.
  keyOnTop(ORV_ACTION_BACK);
  EXPECT_FALSE(done);
}

TEST_F(PokerOptionsTest, LocalTableRecord) {
  LocalGame const record = pokerLocalGame();
  EXPECT_EQ(record.id, "poker");
  EXPECT_EQ(record.seats, 10);
  EXPECT_EQ(record.minBots, 1);
  auto const entry = nlohmann::json::parse(R"({"id": 3, "table": {"game": {"hand": 7, "seats": [
      {"name": "Old"}, {"name": "Bot 1", "out": true}, {"name": "Bot 2"}]}}})");
  EXPECT_EQ(record.progress(entry), 7);
  // The first seat is shown as the person playing and not by its saved name, and Bot 1 is missing
  // because it is out.
  EXPECT_EQ(record.players(ctx, entry), (std::vector<std::string>{phrase("platform.offline_me"), "Bot 2"}));
  // Progress does not fall below 1: a hand of 0 or no hand number at all counts as the first hand.
  for (auto const& game : {nlohmann::json{{"hand", 0}}, nlohmann::json{{"hand", 1}}, nlohmann::json::object()})
    EXPECT_EQ(record.progress(nlohmann::json{{"table", {{"game", game}}}}), 1);

  // The options line stores what the menu validates.
  ctx.push(record.options(ctx));
  menu().selected = 6;
  keyOnTop(ORV_ACTION_ACTIVATE);
  // Nothing was changed in the menu, so what is stored must equal the default settings.
  EXPECT_EQ(stored()["options"], Settings{}.save());
}

TEST_F(PokerOptionsTest, OpeningANewOrASavedTable) {
  useGameList(&makeGameList);
  LocalGame const record = pokerLocalGame();
  auto parent = std::make_unique<MenuScreen>(nullptr, std::vector<MenuItem>{}, 0);
  // The pointer is taken before ownership moves to the screens and stays good while the menu is
  // kept there, which popTo(menu) below relies on.
  MenuScreen* menu = parent.get();
  ctx.push(std::move(parent));
  Game saved = table({1000, 1000, 1000});
  saved.hand = 5;
  localSavedList(ctx, "poker").push_back({{"id", 4}, {"table", {{"game", saved.save()}}}});
  // A hand-over left by some other start: opening record 4 must not be led astray by slot 99, and
  // no entry may remain for the next start to find.
  stored()["open"] = {{"slot", 99}};
  record.open(ctx, menu, 4);
  ASSERT_EQ(ctx.screens.size(), 2u);
  EXPECT_EQ(ctx.screens.back()->manualPage, "poker");
  EXPECT_EQ(jsonMember(stored(), "open"), nullptr) << "taken by the table's start";
  drain();
  EXPECT_TRUE(said(phrase("poker.resumed", {Arg("n", 5), Arg("players", 3)})));

  auto const start = phrase("poker.start", {Arg("n", 2), Arg("stack", 5000)});
  for (long long id : {0LL, 77LL}) {
    // Closes the table opened before, so that each start happens over the parent menu alone.
    ctx.popTo(menu);
    clearSpoken();
    // A left-over hand-over, or a record no longer there: a new tournament.
    stored()["open"] = {{"slot", 4}, {"table", nlohmann::json::object()}};
    // Id 0 asks for a new table and 77 matches no record. The leftover names slot 4, which does
    // exist; were it taken up, the start line would not be said.
    record.open(ctx, menu, id);
    drain();
    EXPECT_TRUE(said(start)) << id;
  }
}

}  // namespace
}  // namespace orv::poker::test
