// The saved online games: asked from the lobby, one line each, reopened as
// a table in the list's place, deleted after a confirmation with the list
// asked again.

#include "lobby/saved_tables_menu.h"

#include <gtest/gtest.h>

#include "frame/local_table.h"

#include "api/orv.h"
#include "lobby/online_texts.h"
#include "table_fixture.h"

namespace orv::test {
namespace {

using nlohmann::json;

class SavedTablesTest : public AtTableTest {
 protected:
  // The id is a json so that a test can pass null, which leaves the field out altogether instead
  // of sending a null.
  json saved(json id, std::string const& game, int round, json players, int days) {
    json g = {{"game", game}, {"round", round}, {"players", std::move(players)}, {"days_ago", days}};
    if (!id.is_null()) g["id"] = id;
    return g;
  }
  // A list, not a json: a braced json of one element is that element to
  // clang and an array of it to GCC.
  void answer(std::vector<json> items) {
    receive({{"t", "saved_games"}, {"items", std::move(items)}});
    frame();
  }
  // The lobby's "saved games" line, then the server's list.
  void openList(std::vector<json> items) {
    // Asking and answering are two steps, and the request is cleared between them. Later checks of
    // what was sent or heard then start from an open, silent list.
    top()->choose(ctx, 2);
    EXPECT_EQ(sentTypes(), Strings{"saved_games"});
    transport.sent.clear();
    answer(std::move(items));
    heard();
  }
  // The expected wording, built from the same phrases as the menu. The name of the part counted by
  // `round` depends on the game, and `when` comes as a finished phrase.
  std::string line(std::string const& game, int round, std::string const& names, std::string const& when) {
    return phrase("platform.saved_line", {Arg("game", online::gameName(lang, game)), Arg("n", round),
                                           Arg("part", savedPartName(lang, game))}) + ", " +
           phrase("platform.saved_with", {Arg("names", names)}) + ", " + when;
  }
  void deleteSelected() {
    press(ORV_ACTION_DELETE);
    heard();
    top()->choose(ctx, 0);
  }
};

// The list opens only once the answer has something to show; for an empty one the lobby stays on
// top.
TEST_F(SavedTablesTest, AnEmptyListIsToldAndShowsNothing) {
  top()->choose(ctx, 2);
  heard();
  answer({});
  EXPECT_EQ(top(), lobby);
  EXPECT_EQ(heard(), Strings{phrase("platform.saved_none")});
}

TEST_F(SavedTablesTest, ALineTellsGameRoundPlayersAndAge) {
  top()->choose(ctx, 2);
  // The second game has no players and is given json::array(), as empty braces would make a null.
  // Its line keeps the phrase for the names, with nothing in it.
  answer({saved(4, "poker", 3, {"Ann", "Bob"}, 0), saved(9, "hangman", 1, json::array(), 1)});
  EXPECT_EQ(heard(), (Strings{phrase("platform.saved_title"),
                              line("poker", 3, "Ann, Bob", phrase("platform.saved_today"))}));
  EXPECT_EQ(lines(), (Strings{line("poker", 3, "Ann, Bob", phrase("platform.saved_today")),
                              line("hangman", 1, "", phrase("platform.saved_days", {Arg("n", 1)})),
                              phrase("platform.back")}));
  press(actions::Help);
  EXPECT_EQ(heard(), Strings{phrase("platform.saved_help")});
}

TEST_F(SavedTablesTest, DeletingAsksOnceThenTheNextGameTakesTheLine) {
  openList({saved(4, "poker", 3, {"Ann"}, 0), saved(9, "hangman", 1, {"Ann"}, 2)});
  press(ORV_ACTION_DELETE);
  // This press comes with the question already up and must not stack a second one, nor answer it.
  press(ORV_ACTION_DELETE, true);
  EXPECT_EQ(shown().title,
            phrase("platform.saved_delete_confirm", {Arg("line", line("poker", 3, "Ann", phrase("platform.saved_today")))}));
  EXPECT_EQ(selectedLine(), 1);  // no
  top()->choose(ctx, 0);
  EXPECT_EQ(takeSent(), (std::vector<json>{{{"t", "delete_saved"}, {"id", 4}}}));
  heard();

  // The confirmation removes no line by itself: the menu asks for the list again and is rebuilt
  // from the answer.
  receive({{"t", "saved_deleted"}});
  frame();
  EXPECT_EQ(heard(), Strings{phrase("platform.saved_deleted")});
  EXPECT_EQ(sentTypes(), Strings{"saved_games"});
  answer({saved(9, "hangman", 1, {"Ann"}, 2)});
  std::string const next = line("hangman", 1, "Ann", phrase("platform.saved_days", {Arg("n", 2)}));
  // Only the line now under the cursor is said; the title is not repeated for a rebuilt list.
  EXPECT_EQ(heard(), Strings{next});
  EXPECT_EQ(lines(), (Strings{next, phrase("platform.back")}));
  EXPECT_EQ(selectedLine(), 0);

  // With one game left, one step down is the back line, which has nothing to delete.
  press(actions::Down);
  press(ORV_ACTION_DELETE);
  EXPECT_EQ(lines().back(), phrase("platform.back")) << "no question on the back line";
}

// Here the list asked again comes back empty, so the menu closes. The word of the deletion is
// heard before that, hence the check of the last line alone.
TEST_F(SavedTablesTest, DeletingTheLastGameReturnsToTheLobbyAndSaysSo) {
  openList({saved(4, "poker", 3, {"Ann"}, 0)});
  deleteSelected();
  receive({{"t", "saved_deleted"}});
  frame();
  answer({});
  EXPECT_EQ(top(), lobby);
  EXPECT_EQ(heard().back(), phrase("platform.saved_none"));
}

// A missing id is read as 0 and sent back as such, instead of failing on the absent field.
TEST_F(SavedTablesTest, AGameTheServerSentWithoutAnIdIsStillDeletable) {
  openList({saved(nullptr, "poker", 3, {"Ann"}, 0)});
  deleteSelected();
  EXPECT_EQ(takeSent(), (std::vector<json>{{{"t", "delete_saved"}, {"id", 0}}}));
}

// The second game is opened, so the id sent must be 9, that of the line under the cursor.
TEST_F(SavedTablesTest, AReopenedGameTakesTheListsPlace) {
  openList({saved(4, "poker", 3, {"Ann"}, 0), saved(9, "hangman", 1, {"Ann"}, 2)});
  press(actions::Down);
  press(actions::Activate);
  EXPECT_EQ(takeSent(), (std::vector<json>{{{"t", "open_saved"}, {"id", 9}}}));
  receive({{"t", "table"}, {"id", 3}, {"game", "hangman"}, {"host", "Ann"}, {"players", {"Ann"}}, {"saved", true}});
  frame();
  EXPECT_EQ(ctx.screens.size(), 3u);  // connection, lobby, table
  press(actions::Back);
  receive({{"t", "table_left"}});
  frame();
  // The list left the stack when the table came, so leaving the table uncovers the lobby.
  EXPECT_EQ(top(), lobby);
}

}  // namespace
}  // namespace orv::test
