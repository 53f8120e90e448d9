// The record that ties hangman to the local tables, and its registry entry.

#include "table_fixture.h"

#include "frame/game_registry.h"
#include "frame/menu_screen.h"
#include "frame/saved_games.h"
#include "games/game_list.h"
#include "games/hangman/local_game.h"

namespace orv::test {
namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

// Checks the record that hangman hands to the local tables: its fixed facts, the progress it reads
// from a saved game, how it opens new and saved games, and its options. Each test seeds the stored
// data through stored() or localSavedList(), calls one of the record's functions, then reads the
// outcome from the spoken lines, the screen stack or games.json. The registry entry is looked up
// by id in games(), which the fixture's constructor fills by way of makeGameList.
class HangmanLocalGameTest : public HangmanTableTest {
 protected:
  // The members below are built before this body runs, so parent and record exist before the game
  // list is set.
  HangmanLocalGameTest() { useGameList(makeGameList); }

  MenuScreen parent{[] { return std::string("Games"); }, {}, 0};
  LocalGame record = hangmanLocalGame();
};

TEST_F(HangmanLocalGameTest, RecordAndEntry) {
  EXPECT_EQ(record.id, "hangman");
  EXPECT_EQ(record.seats, 1);
  EXPECT_EQ(record.minBots, 0);
  EXPECT_FALSE(record.botsAllowed);
  EXPECT_EQ(record.players(ctx, json::object()), Strings{"Me"});

  auto const& all = games();
  auto const entry = std::find_if(all.begin(), all.end(), [](GameInfo const& g) { return g.id == "hangman"; });
  ASSERT_NE(entry, all.end());
  EXPECT_TRUE(entry->online);
  EXPECT_EQ(entry->category, "puzzle");
  EXPECT_TRUE(entry->group.empty());
  EXPECT_TRUE(entry->table && entry->saved && !entry->adopt);
  EXPECT_EQ(entry->make()->quitQuestion(), "hangman.ask_leave");
}

TEST_F(HangmanLocalGameTest, ProgressIsTheWordReached) {
  struct Case {
    char const* record;
    long long progress;
  };
  // A missing table, a table that is no object, a word number of 0 and one stored as text all fall
  // back to 1.
  Case const cases[] = {
      {R"({})", 1},
      {R"({"table": {}})", 1},
      {R"({"table": {"game": {"word_number": 0}}})", 1},
      {R"({"table": {"game": {"word_number": 4}}})", 4},
      {R"({"table": {"game": {"word_number": "4"}}})", 1},
      {R"({"table": 3})", 1},
  };
  for (auto const& c : cases) EXPECT_EQ(record.progress(json::parse(c.record)), c.progress) << c.record;
}

TEST_F(HangmanLocalGameTest, OpeningNewAndSavedGames) {
  json const game{{"settings", {{"words", 10}}},
                  {"board", {{"word", "mot"}, {"shown", {true, true, true}}, {"won", true}}},
                  {"word_number", 3}};
  localSavedList(ctx, "hangman").push_back({{"id", 5}, {"when", 1}, {"table", {{"game", game}}}});
  stored()["open"] = {{"slot", 9}, {"table", json::object()}};

  record.open(ctx, &parent, 5);
  ASSERT_EQ(ctx.screens.size(), 1u);
  EXPECT_EQ(ctx.screens.back()->title(ctx), "hangman.name");
  EXPECT_FALSE(stored().contains("open")) << "taken by the game's start";
  // The resumed line joins word_number 3 with the 10 words of the saved settings.
  EXPECT_EQ(said(), Strings{"resumed 3/10"});

  ctx.popTo(nullptr);
  record.open(ctx, &parent, 77);
  // The numbers match the defaults of 5 words, level 1 and 6 errors.
  EXPECT_EQ(said(), Strings{"start 5 1 6"}) << "an id no record has starts anew";
  ctx.popTo(nullptr);
  record.open(ctx, &parent, 0);
  EXPECT_EQ(said(), Strings{"start 5 1 6"});
}

TEST_F(HangmanLocalGameTest, OptionsAreStoredForTheNextGame) {
  stored()["options"] = {{"errors", 9}};
  ctx.push(record.options(ctx));
  auto& menu = dynamic_cast<MenuScreen&>(*ctx.screens.back());
  EXPECT_EQ(menu.items.size(), 6u);
  EXPECT_EQ(menu.items[0].label(), "errors 9");
  menu.selected = 4;
  ctx.input(Input{actions::Activate, true, false});
  EXPECT_EQ(stored()["options"]["errors"], 9);
  EXPECT_EQ(stored()["options"]["language"], "en");
  auto const file = json::parse(readFile(data / "games.json"));
  EXPECT_EQ(file["hangman"]["options"]["errors"], 9) << "written at once";
}

}  // namespace
}  // namespace orv::test
