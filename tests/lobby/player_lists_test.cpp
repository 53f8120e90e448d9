// The players present and all accounts: their lines, the own entry, the
// cursor kept on a name across rebuilds, the loading line, and the player
// menu each opens.

#include "lobby/player_lists.h"

#include <gtest/gtest.h>

#include "lobby/friends_texts.h"
#include "table_fixture.h"

namespace orv::test {
namespace {

using nlohmann::json;

class PlayerListsTest : public AtTableTest {
 protected:
  PlayerListsTest() {
    receive({{"t", "casino"},
             {"players", {{{"name", "ann"}, {"admin", true}}, {{"name", "Bob"}, {"admin", true}}, {{"name", "Cy"}}}},
             {"accounts", 5}});
    client.admin = true;
    ctx.popTo(parent);
    ctx.push(makeCasinoMenu(ctx, parent, {}));
    lobby = top();
    heard();
  }
  std::string status(std::string const& name) { return friends::status(lang, client, name); }
  bool hasLine(char const* key) {
    Strings const all = lines();
    return std::find(all.begin(), all.end(), phrase(key)) != all.end();
  }
  void allPlayers(json items) {
    receive({{"t", "all_players"}, {"items", std::move(items)}, {"accounts", 5}});
    frame();
  }
};

TEST_F(PlayerListsTest, ThePlayersHereWithTheAdministratorMarkAndTheirStatusButNoneForMe) {
  EXPECT_EQ(lines()[3], phrase("platform.casino_players", {Arg("n", 3)}));
  top()->choose(ctx, 3);
  EXPECT_EQ(shown().title, phrase("platform.casino_players", {Arg("n", 3)}));
  EXPECT_EQ(lines(), (Strings{phrase("platform.player_admin", {Arg("name", "ann")}),
                              phrase("platform.player_admin", {Arg("name", "Bob")}) + ", " + status("Bob"),
                              "Cy, " + status("Cy")}));
  Screen* const list = top();
  heard();
  press(actions::Activate);
  EXPECT_EQ(top(), list);
  EXPECT_EQ(heard(), Strings{phrase("platform.account_not_yourself")});

  // An administrator over another administrator: no moderation.
  press(actions::Down);
  press(actions::Activate);
  EXPECT_EQ(shown().title, "Bob, " + status("Bob"));
  EXPECT_FALSE(hasLine("platform.player_kick"));
  press(actions::Back);
  EXPECT_EQ(top(), list);
  EXPECT_EQ(selectedLine(), 1);

  // The list follows the casino and keeps the cursor on its player.
  receive({{"t", "joined"}, {"name", "Al"}});  // listed first
  frame();
  EXPECT_EQ(lines().size(), 4u);
  EXPECT_EQ(selectedLine(), 2);
  receive({{"t", "left"}, {"name", "Bob"}});
  frame();
  EXPECT_EQ(selectedLine(), 0);

  client.end(net::Status::Lost, "test");
  frame();
  EXPECT_EQ(top(), parent);
}

TEST_F(PlayerListsTest, AllPlayersLoadOnceThenListEveryoneElseWithTheOnlineMark) {
  top()->choose(ctx, 4);
  EXPECT_EQ(sentTypes(), Strings{"all_players"}) << "asked once, by the list";
  EXPECT_EQ(lines(), Strings{phrase("platform.all_players_loading")});
  heard();
  allPlayers({{{"name", "ANN"}, {"online", true}}, {{"name", "Bob"}, {"online", true}}, {{"name", "Dee"}}});
  Strings const listed{"Bob, " + status("Bob") + ", " + phrase("platform.player_online"), "Dee, " + status("Dee")};
  EXPECT_EQ(lines(), listed);
  EXPECT_EQ(shown().title, phrase("platform.all_players_title", {Arg("n", 3)}));
  EXPECT_EQ(heard(), (Strings{phrase("platform.all_players_title", {Arg("n", 3)}), listed[0]}));

  // From here even another administrator shows the moderation items.
  press(actions::Activate);
  EXPECT_TRUE(hasLine("platform.player_kick"));
  press(actions::Back);
  press(actions::Back);

  // A second visit lists the kept answer at once while asking again.
  transport.sent.clear();
  top()->choose(ctx, 4);
  frame();
  EXPECT_EQ(sentTypes(), Strings{"all_players"});
  EXPECT_EQ(lines(), listed);
}

TEST_F(PlayerListsTest, AloneAmongTheAccountsOneLineSaysNobody) {
  top()->choose(ctx, 4);
  allPlayers({{{"name", "Ann"}, {"online", true}}});
  EXPECT_EQ(lines(), Strings{phrase("platform.invite_nobody")});
  Screen* const list = top();
  press(actions::Activate);
  EXPECT_EQ(top(), list);
}

}  // namespace
}  // namespace orv::test
