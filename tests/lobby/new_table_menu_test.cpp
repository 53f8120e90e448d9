// Making a table: kinds of games with an online game only, a game with
// levels once, its levels, and the table's menu in the place of the whole
// chain once the server confirms.

#include "lobby/new_table_menu.h"

#include <gtest/gtest.h>

#include "lobby/online_texts.h"
#include "table_fixture.h"

namespace orv::test {
namespace {

using nlohmann::json;

// Drives the chain of choosers that makes an online table, from category to game to level, against
// a small registry built in the constructor. Key presses walk the chain, takeSent shows what went
// to the server, and confirm plays the server's answer. The tests check that this answer puts the
// table directly over the lobby however many choosers were open, while a refusal leaves them
// standing.
class NewTableTest : public AtTableTest {
 protected:
  NewTableTest() {
    auto game = [](std::string id, std::string category, bool online, std::string group = {}, std::string level = {}) {
      GameInfo g;
      g.id = std::move(id);
      g.category = std::move(category);
      g.online = online;
      g.group = std::move(group);
      g.levelKey = std::move(level);
      return g;
    };
    // Two archery entries share a group, so they must fold into one line; hen_sprint is offline
    // inside a category that is offered, and quest is the sole adventure game, so that category
    // must vanish.
    registry = {game("archery", "skill", true, "archery", "platform.level_beginner"),
                game("archery_advanced", "skill", true, "archery", "platform.level_advanced"),
                game("hen_sprint", "skill", false),
                game("blackjack", "casino", true),
                game("poker", "casino", true),
                game("quest", "adventure", false)};
    ctx.push(makeNewTableMenu(ctx, parent, registry));
    heard();
  }
  std::string gameLine(char const* id) { return online::gameName(lang, id); }
  void confirm(std::string const& game) {
    receive({{"t", "table"}, {"id", 3}, {"game", game}, {"host", "Ann"}, {"players", {"Ann"}}});
    frame();
  }

  GameList registry;
};

TEST_F(NewTableTest, OnlyKindsWithAnOnlineGameAreOffered) {
  EXPECT_EQ(shown().title, phrase("platform.table_choose_category"));
  EXPECT_EQ(lines(), (Strings{phrase("platform.category_skill"), phrase("platform.category_casino"), phrase("platform.back")}));
}

TEST_F(NewTableTest, AGameInLevelsIsListedOnceAndItsLevelMakesTheTable) {
  press(actions::Activate);  // skill
  EXPECT_EQ(shown().title, phrase("platform.table_choose_game"));
  // Three skill games give one line: hen_sprint is offline and both archery entries stand under
  // their group's name.
  EXPECT_EQ(lines(), (Strings{phrase("archery.game"), phrase("platform.back")}));
  press(actions::Activate);
  EXPECT_EQ(shown().title, phrase("platform.level_title", {Arg("game", phrase("archery.game"))}));
  EXPECT_EQ(lines(), (Strings{phrase("platform.level_beginner"), phrase("platform.level_advanced"), phrase("platform.back")}));
  press(actions::Down);
  press(actions::Activate);
  auto const sent = takeSent();
  ASSERT_EQ(sent.size(), 1u);
  // The whole message is compared, so an added or missing field fails here too.
  EXPECT_EQ(sent[0], (json{{"t", "create_table"}, {"game", "archery_advanced"}, {"max", 8}, {"private", false}}));

  confirm("archery_advanced");
  ASSERT_EQ(ctx.screens.size(), 3u);  // connection, lobby, table
  EXPECT_EQ(ctx.screens[1].get(), lobby);
  // The 21 characters are the phrase's key and the space after it; the rest of the title is left
  // unchecked.
  EXPECT_EQ(shown().title.substr(0, 21), "platform.table_title ");
  press(actions::Back);
  receive({{"t", "table_left"}});
  frame();
  EXPECT_EQ(top(), lobby);
}

TEST_F(NewTableTest, AGameWithoutLevelsMakesTheTableFromTheGameStep) {
  press(actions::Down);
  press(actions::Activate);  // casino
  EXPECT_EQ(lines(), (Strings{gameLine("blackjack"), gameLine("poker"), phrase("platform.back")}));
  press(actions::Down);
  press(actions::Activate);
  EXPECT_EQ(takeSent().at(0).value("game", ""), "poker");

  // Refused: the choosers stay and the player may choose again.
  Screen* const step = top();
  receive({{"t", "account_error"}, {"code", "unknown_game"}});
  frame();
  // Comparing pointers proves the same screen stayed, not a fresh one with the same lines.
  EXPECT_EQ(top(), step);
  EXPECT_EQ(heard().back(), phrase("platform.account_unknown_game"));
  // No Down is pressed again: the choice is expected to rest on poker still.
  press(actions::Activate);
  confirm("poker");
  EXPECT_EQ(ctx.screens.size(), 3u);
  EXPECT_EQ(ctx.screens[1].get(), lobby);
}

TEST_F(NewTableTest, BackLeavesOneStep) {
  press(actions::Activate);
  Screen* const games = top();
  press(actions::Activate);
  // Choices count from 0: beginner, advanced, then back at 2.
  top()->choose(ctx, 2);  // back from the levels
  EXPECT_EQ(top(), games);
  press(actions::Back);
  EXPECT_EQ(shown().title, phrase("platform.table_choose_category"));
  // Skill is 0 and casino 1, so back is 2 here as well.
  top()->choose(ctx, 2);
  EXPECT_EQ(top(), lobby);
}

TEST_F(NewTableTest, TheCategoryStepConfirmedItselfIsReplaced) {
  // Nothing was chosen, so a single chooser lies over the lobby when the table comes.
  confirm("poker");
  EXPECT_EQ(ctx.screens.size(), 3u);
  EXPECT_EQ(ctx.screens[1].get(), lobby);
}

}  // namespace
}  // namespace orv::test
