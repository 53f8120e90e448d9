// The open tables: one line each with its parts in their order, the list
// following the server while it is shown, and joining, which puts the
// table's menu in the list's place.

#include "lobby/tables_menu.h"

#include <gtest/gtest.h>

#include "frame/local_table.h"

#include "lobby/online_texts.h"
#include "table_fixture.h"

namespace orv::test {
namespace {

using nlohmann::json;

// Checks the list of open tables: the text of each line, how the selection behaves when the server
// sends a new list, and what joining does to the screen stack. `table` builds one server item,
// `tables` delivers a whole list as a message, and `openList` enters through the lobby's first
// line. `line` builds the expected text for such an item, so the defaults in `table` (poker, one
// player, six seats) and the numbers in `line` have to change together.
class TablesMenuTest : public AtTableTest {
 protected:
  json table(int id, std::string const& host, json more = json::object()) {
    json t = {{"id", id}, {"game", "poker"}, {"host", host}, {"players", {host}}, {"max", 6}};
    // Assigned after the defaults, so a key in `more` replaces the one set above.
    for (auto const& [key, value] : more.items()) t[key] = value;
    return t;
  }
  void tables(json items) { receive({{"t", "tables"}, {"items", std::move(items)}}); }
  void openList() {
    top()->choose(ctx, 0);
    heard();
  }
  std::string line(std::string const& host, std::string const& tail = {}) {
    return phrase("platform.table_line", {Arg("name", host), Arg("game", online::gameName(lang, "poker")),
                                          Arg("n", 1), Arg("max", 6)}) +
           tail;
  }
};

TEST_F(TablesMenuTest, WithoutTablesOneLineSaysSo) {
  EXPECT_EQ(lines()[0], phrase("platform.casino_tables", {Arg("n", 0)}));
  openList();
  EXPECT_EQ(shown().title, phrase("platform.tables_title", {Arg("n", 0)}));
  EXPECT_EQ(lines(), Strings{phrase("platform.tables_none")});
  // The line saying there are no tables can be activated, but must not send a join.
  press(actions::Activate);
  EXPECT_TRUE(transport.sent.empty());
}

TEST_F(TablesMenuTest, ALineTellsHostGameAndSeatsThenSavedRoundAwaitedPrivateAndPlaying) {
  std::string const saved = ", " + phrase("platform.table_saved", {Arg("n", 4), Arg("part", savedPartName(lang, "poker"))});
  std::string const waits = ", " + phrase("platform.table_waits_for", {Arg("names", "Cy, Di")});
  std::string const secret = ", " + phrase("platform.table_private");
  std::string const playing = ", " + phrase("platform.table_playing");
  // The awaited names are told only for a saved table: Di's line has them, while Flo's, waiting
  // for Cy but not saved, stays plain.
  tables({table(1, "Bob"), table(2, "Cy", {{"saved", true}, {"round", 4}}),
          table(3, "Di", {{"saved", true}, {"round", 4}, {"waiting", {"Cy", "Di"}}, {"private", true}}),
          table(4, "Ed", {{"private", true}, {"playing", true}}), table(5, "Flo", {{"waiting", {"Cy"}}})});
  openList();
  EXPECT_EQ(shown().title, phrase("platform.tables_title", {Arg("n", 5)}));
  EXPECT_EQ(lines(), (Strings{line("Bob"), line("Cy", saved), line("Di", saved + waits + secret),
                              line("Ed", secret + playing), line("Flo")}));
}

// The selection is held by table and not by position. Table 7 moves from index 1 to index 2 when
// table 9 is put in front, and the selection goes with it; once table 7 is gone, it falls back to
// the first line.
TEST_F(TablesMenuTest, TheSelectionFollowsItsTableWhileTheListChanges) {
  tables({table(1, "Bob"), table(7, "Cy")});
  openList();
  press(actions::Down);
  tables({table(9, "Di"), table(1, "Bob"), table(7, "Cy")});
  frame();
  EXPECT_EQ(lines().size(), 3u);
  EXPECT_EQ(selectedLine(), 2);
  tables({table(9, "Di"), table(1, "Bob")});
  frame();
  EXPECT_EQ(selectedLine(), 0);
}

TEST_F(TablesMenuTest, AJoinedTableTakesTheListsPlaceSoLeavingItReturnsToTheLobby) {
  tables({table(1, "Bob"), table(7, "Cy", {{"private", true}})});
  openList();
  Screen* const list = top();
  press(actions::Down);
  press(actions::Activate);
  auto sent = takeSent();
  ASSERT_EQ(sent.size(), 1u);
  // A private table is also tried with an empty code first; the server's answer decides.
  EXPECT_EQ(sent[0], (json{{"t", "join_table"}, {"id", 7}, {"code", ""}}));

  receive({{"t", "account_error"}, {"code", "wrong_code"}});
  frame();
  // A refused join leaves the same list open, so another table can be chosen from it at once.
  EXPECT_EQ(top(), list);
  EXPECT_EQ(heard(), Strings{phrase("platform.account_wrong_code")});

  press(actions::Up);
  press(actions::Activate);
  receive({{"t", "table"}, {"id", 1}, {"game", "poker"}, {"host", "Bob"}, {"players", {"Bob", "Ann"}}});
  frame();
  // With the list still beneath the table there would be four screens, and leaving would land on
  // an outdated list.
  EXPECT_EQ(ctx.screens.size(), 3u);  // connection, lobby, table
  EXPECT_EQ(ctx.screens[1].get(), lobby);
  press(actions::Back);
  // The table's menu closes on the server's answer to the Back key, which is why the message comes
  // before the frame.
  receive({{"t", "table_left"}});
  frame();
  EXPECT_EQ(top(), lobby);
}

}  // namespace
}  // namespace orv::test
