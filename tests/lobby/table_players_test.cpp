// The people at the table, and the ban that the host or an administrator
// gives from that list after a confirmation.

#include "lobby/table_players.h"

#include <gtest/gtest.h>

#include "frame/menu_screen.h"
#include "table_fixture.h"

namespace orv::test {
namespace {

using nlohmann::json;

// Checks who appears in the table's people list, who may be banned from it, and how the ban is
// confirmed. `openList` reaches the list through the table's menu as a player would, and `people`
// reads the opened list's items directly, since the right to ban shows only in whether an item has
// an action. The other tests drive the list and its question with key presses and look at the
// messages sent.
class TablePlayersTest : public AtTableTest {
 protected:
  // Opens the list from the table menu's players line.
  void openList() {
    // Counted from the end: in a menu of six lines this chooses index 4.
    top()->choose(ctx, static_cast<int>(lines().size()) - 2);
    heard();
  }
  // Per line: its label, and whether choosing it bans.
  std::vector<std::pair<std::string, bool>> people() {
    std::vector<std::pair<std::string, bool>> out;
    // Needs the list on top; another kind of screen would make the cast yield null.
    auto* list = dynamic_cast<MenuScreen*>(top());
    for (auto const& item : list->items) out.emplace_back(item.label(), static_cast<bool>(item.action));
    return out;
  }
};

// The player is matched without regard to case, so "ANN" as host is "ann" in the list. "Bot 2" is
// a bot, while "Bot" and "Botany" are ordinary names that can be banned, as can the spectator on
// the last line. An administrator gets the same rights at Bob's table.
TEST_F(TablePlayersTest, TheHostOrAnAdministratorMayBanEveryPersonButThemselvesAndTheBots) {
  json const seated = {"ann", "Bob", "Bot 2", "Bot", "Botany"};
  std::string const watching = phrase("platform.table_spectator_line", {Arg("name", "Cy")});
  struct Case {
    std::string host;
    bool admin;
    std::vector<bool> bans;
  } const cases[] = {
      {"ANN", false, {false, true, false, true, true, true}},
      {"Bob", true, {false, true, false, true, true, true}},
      {"Bob", false, {false, false, false, false, false, false}},
  };
  for (auto const& c : cases) {
    client.admin = c.admin;
    sit({{"host", c.host}, {"players", seated}, {"spectators", {"Cy"}}});
    openList();
    EXPECT_EQ(shown().title, phrase("platform.table_players_title"));
    auto const list = people();
    ASSERT_EQ(list.size(), 6u);
    Strings labels;
    std::vector<bool> bans;
    for (auto const& [label, bans1] : list) {
      labels.push_back(label);
      bans.push_back(bans1);
    }
    EXPECT_EQ(labels, (Strings{"ann", "Bob", "Bot 2", "Bot", "Botany", watching}));
    EXPECT_EQ(bans, c.bans) << c.host << (c.admin ? " admin" : "");
    EXPECT_EQ(selectedLine(), 0);
    // Clears the list and the table's menu before the table is left, so the next case sits down
    // from the lobby.
    ctx.popTo(lobby);
    receive({{"t", "table_left"}});
    frame();
  }
}

TEST_F(TablePlayersTest, AwayFromATableTheListIsEmpty) {
  openTablePlayers(ctx, parent);
  EXPECT_EQ(shown().title, phrase("platform.table_players_title"));
  EXPECT_TRUE(lines().empty());
}

TEST_F(TablePlayersTest, TheBanIsAskedOnNoAndSentOnceOnYes) {
  sit();
  openList();
  Screen* const list = top();
  press(actions::Down);  // Bob
  press(actions::Activate);
  EXPECT_EQ(shown().title, phrase("platform.table_ban_confirm", {Arg("name", "Bob")}));
  EXPECT_EQ(lines(), (Strings{phrase("platform.yes"), phrase("platform.no")}));
  // The question starts on "no", so pressing Activate twice in a row bans nobody.
  EXPECT_EQ(selectedLine(), 1);
  press(actions::Activate);
  EXPECT_EQ(top(), list);
  EXPECT_TRUE(transport.sent.empty());

  // The selection is still on Bob after the refusal, so the question opens again without moving.
  press(actions::Activate);
  top()->choose(ctx, 0);
  EXPECT_EQ(top(), list);
  auto const sent = takeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (json{{"t", "ban_from_table"}, {"name", "Bob"}}));
}

TEST_F(TablePlayersTest, ALostConnectionLeavesTheQuestionThenTheListReturnsToTheLobbysParent) {
  sit();
  openList();
  press(actions::Down);
  press(actions::Activate);
  Screen* const question = top();
  client.end(net::Status::Lost, "test");
  frame();
  EXPECT_EQ(top(), question);
  // The question stays through the loss; once it is closed, the next frame lets the list beneath
  // notice and return to the parent.
  press(actions::Back);
  frame();
  EXPECT_EQ(top(), parent);
  EXPECT_TRUE(transport.sent.empty());
}

}  // namespace
}  // namespace orv::test
