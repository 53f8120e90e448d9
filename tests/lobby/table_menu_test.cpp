// The table's menu: its title, its lines for the host and the guests, the
// selection across a change of host, the table keys, leaving, and the game
// messages that open a game's screen over it.

#include "lobby/table_menu.h"

#include <gtest/gtest.h>

#include "api/orv.h"
#include "lobby/online_texts.h"
#include "lobby/spell_out.h"
#include "table_fixture.h"

namespace orv::test {
namespace {

using nlohmann::json;

class TableMenuTest : public AtTableTest {
 protected:
  // Poker has an options line; it opens a probe.
  void pokerHasOptions() {
    useGameRoutes({}, {{"poker", "poker", [this](Context&, json const&, OptionsDone) { return probe("options"); }}});
  }
  // A screen route for every game, each opening a probe named by its prefix.
  void everyGameRouted() {
    // The routes capture this, so they must not outlive the test; the base fixture's destructor
    // puts the old ones back.
    std::vector<OnlineScreenRoute> rows;
    for (char const* prefix : {"bj_", "poker_", "president_", "hangman_", "archery_"}) {
      rows.push_back({prefix, [this, prefix](Context&, Screen* under) {
                        // Keeps the screen handed to the route, so that a test can check where the
                        // game's screen would return to.
                        undersOf.push_back(under);
                        return probe(prefix);
                      }});
    }
    useGameRoutes(std::move(rows), {});
  }
  // Puts an event straight into the client's queue without going through receive(), so a test
  // decides exactly what waits there when the next frame runs.
  void queue(std::string const& type, std::string const& text = {}) {
    net::GameEvent e;
    e.type = type;
    // Parsing runs without exceptions: a text such as "not json" gives a discarded value, which
    // lets a test queue a broken message.
    if (!text.empty()) e.message = nlohmann::json::parse(text, nullptr, false);
    client.gameEvents.push_back(e);
  }
  Strings queued() const {
    Strings types;
    for (auto const& e : client.gameEvents) types.push_back(e.type);
    return types;
  }
  // Holds for the table sit() makes by default: Ann as host, poker, two players of at most four. A
  // case that changes one of these needs another title.
  std::string baseTitle() {
    return phrase("platform.table_title", {Arg("name", "Ann"), Arg("game", online::gameName(lang, "poker")),
                                           Arg("n", 2), Arg("max", 4)});
  }

  std::vector<Screen*> undersOf;
};

TEST_F(TableMenuTest, TheTitleTellsTheTableThenTheSavedRoundTheAwaitedAndTheSpelledCode) {
  // This language names no game's parts: the plain word stands in.
  std::string const saved =
      " " + phrase("platform.table_saved_title", {Arg("n", 3), Arg("part", phrase("platform.saved_part"))});
  std::string const waiting = " " + phrase("platform.table_waiting", {Arg("names", "Cy, Di")});
  // The last case gives its members in a different order from the title, which must still put the
  // saved round first, then the awaited names, then the code. The code "AB12CD" is spelled with
  // spaces and a comma after the fourth character, "A B 1 2, C D".
  struct Case {
    json members;
    std::string tail;
  } const cases[] = {
      {json::object(), ""},
      {{{"saved", true}, {"round", 3}}, saved},
      {{{"waiting", {"Cy", "Di"}}}, waiting},
      {{{"code", "AB12CD"}, {"waiting", {"Cy", "Di"}}, {"saved", true}, {"round", 3}},
       saved + waiting + " " + phrase("platform.table_code", {Arg("code", "A B 1 2, C D")})},
  };
  for (auto const& c : cases) {
    sit(c.members);
    EXPECT_EQ(shown().title, baseTitle() + c.tail) << c.members.dump();
    receive({{"t", "table_left"}});
    frame();
  }
  EXPECT_EQ(top(), lobby);
}

TEST_F(TableMenuTest, TheLinesFollowTheHostTheGameAndTheTablesStateAndOpenOnTheFirst) {
  pokerHasOptions();
  // A saved table offers to resume in place of starting and has no options line. A running one
  // loses its options too, and archery has none because only poker was given an options route.
  // "ANN" counts as the host Ann, while under Bob she sees just the two guest lines.
  struct Case {
    json members;
    Strings keys;
  } const cases[] = {
      {json::object(), {"platform.table_start", "platform.table_options", "platform.table_players", "platform.table_leave"}},
      {{{"saved", true}}, {"platform.table_resume", "platform.table_players", "platform.table_leave"}},
      {{{"playing", true}}, {"platform.table_start", "platform.table_players", "platform.table_leave"}},
      {{{"game", "archery"}}, {"platform.table_start", "platform.table_players", "platform.table_leave"}},
      {{{"host", "ANN"}}, {"platform.table_start", "platform.table_options", "platform.table_players", "platform.table_leave"}},
      {{{"host", "Bob"}}, {"platform.table_players", "platform.table_leave"}},
  };
  for (auto const& c : cases) {
    sit(c.members);
    EXPECT_EQ(lineKeys(), c.keys) << c.members.dump();
    // Every table opens on its first line: Enter at once starts (a host) or
    // lists the players, never opens the options.
    EXPECT_EQ(selectedLine(), 0) << c.members.dump();
    receive({{"t", "table_left"}});
    frame();
  }
  // lineKeys() cuts off the arguments, so the number of players is checked here on the full line.
  sit();
  EXPECT_EQ(lines()[2], phrase("platform.table_players", {Arg("n", 2)}));
}

TEST_F(TableMenuTest, ANewHostGainsTheHostLinesWhileTheMenuIsShownAndTheSelectionKeepsItsPlace) {
  pokerHasOptions();
  sit({{"host", "Bob"}});
  ASSERT_EQ(selectedLine(), 0);  // players
  change({{"host", "Ann"}});
  frame();
  EXPECT_EQ(lineKeys().size(), 4u);
  EXPECT_EQ(selectedLine(), 1);  // one line down: the options line came with the start line

  // A host on the first line who loses the role stays on the first line.
  press(actions::First);
  change({{"host", "Bob"}});
  frame();
  EXPECT_EQ(lineKeys(), (Strings{"platform.table_players", "platform.table_leave"}));
  EXPECT_EQ(selectedLine(), 0);

  // And on the last line, stays on the last.
  change({{"host", "Ann"}});
  frame();
  // The last of four lines is index 3, which no longer exists once the two host lines are gone;
  // the selection has to move to index 1.
  press(actions::Last);
  change({{"host", "Bob"}});
  frame();
  EXPECT_EQ(selectedLine(), 1);
}

TEST_F(TableMenuTest, TheTableKeysGoToTheServerOnceAPressAndTheGameKeysWaitForAGame) {
  // Ann is a guest here, so these keys are sent on without her being the host.
  sit({{"host", "Bob"}});
  press(ORV_ACTION_ADD_BOT);
  // The second argument marks a repeat of a key still held down. Three add_bot calls, two of them
  // repeats, must give one message.
  press(ORV_ACTION_ADD_BOT, true);
  press(ORV_ACTION_ADD_BOT, true);
  release(18);
  press(ORV_ACTION_REMOVE_BOT);
  press(ORV_ACTION_CALL_TESTER);
  EXPECT_EQ(sentTypes(), (Strings{"add_bot", "remove_bot", "call_tester"}));
  // Emptied so that the last check covers only the keys pressed from here on.
  transport.sent.clear();
  heard();
  for (Action key : {20, 21, 22, 33}) {
    press(key);
    EXPECT_EQ(heard(), Strings{phrase("platform.table_no_game")}) << key;
  }
  press(ORV_ACTION_DELETE);  // the delete key is the menu's
  press(actions::Help);
  EXPECT_EQ(heard(), Strings{phrase("platform.table_help")});
  EXPECT_TRUE(transport.sent.empty());
}

TEST_F(TableMenuTest, LeavingWaitsForTheServerAndAsksOnlyOnce) {
  sit();
  press(actions::Back);
  press(actions::Back);
  // Leaving is the last line whichever host lines stand above it, so its index is counted from the
  // end.
  int const leave = static_cast<int>(lines().size()) - 1;
  top()->choose(ctx, leave);  // while the answer is awaited
  EXPECT_EQ(sentTypes(), Strings{"leave_table"});
  // The request alone does not close the menu; it stays until the server says the table was left.
  EXPECT_NE(top(), lobby);
  receive({{"t", "table_left"}});
  frame();
  EXPECT_EQ(top(), lobby);

  sit();
  // The answer has ended the wait, so at a new table leaving is sent again.
  top()->choose(ctx, leave);
  EXPECT_EQ(sentTypes(), Strings{"leave_table"});
}

TEST_F(TableMenuTest, StartingSendsTheStartAndTheTableOffTheClientTakesTheMenuOff) {
  sit();
  auto const built = lineKeys().size();
  top()->choose(ctx, 0);
  EXPECT_EQ(sentTypes(), Strings{"start_table"});

  // The table was left some other way: the menu goes on its next frame.
  ctx.push(probe("game"));
  // Cleared directly, with no message from the server, while a probe covers the menu. The menu is
  // thus uncovered by pop() before it has had a frame in which to notice, and must keep quiet
  // until then.
  client.atTable = false;
  EXPECT_EQ(shown().title, "game");
  heard();
  ctx.pop();
  EXPECT_EQ(heard(), Strings{}) << "the casino speaks next, not a menu on its way out";
  EXPECT_EQ(shown().title, "");
  EXPECT_EQ(lineKeys().size(), built) << "the lines stay as they were";
  queue("bj_deal");
  frame();
  EXPECT_EQ(top(), lobby);
  EXPECT_EQ(queued(), Strings{"bj_deal"}) << "left for whoever reads them next";
}

TEST_F(TableMenuTest, LeftoversOfAGameAreDroppedSilently) {
  everyGameRouted();
  sit();
  Screen* const menu = top();
  // Types ending in end, saved and paused belong to a game already over. They must not open a
  // screen, even though every one of these games has a route.
  queue("bj_end");
  queue("poker_saved");
  queue("hangman_paused");
  queue("president_end");
  frame();
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(top(), menu);
  EXPECT_EQ(heard(), Strings{});
}

TEST_F(TableMenuTest, PlacesAreSaidThenTheFirstGameMessageOpensItsGamesScreen) {
  everyGameRouted();
  sit();
  // An archery place carries its numbers in the event's own fields, while the hangman ones below
  // carry them in the JSON message.
  net::GameEvent archery;
  archery.type = "archery_place";
  archery.total = 40;
  archery.best = 45;
  archery.week = 1;
  archery.all = 7;
  client.gameEvents.push_back(archery);
  queue("hangman_place", R"({"t":"hangman_place","score":12,"best":30,"week":2,"all":9})");
  // This one is dropped without a line, as it has no readable message; the next lacks three
  // numbers, which are said as 0.
  queue("hangman_place", "not json");
  queue("hangman_place", R"({"t":"hangman_place","score":5})");
  queue("hangman_view");
  queue("hangman_letter");
  frame();
  EXPECT_EQ(heard(), (Strings{phrase("platform.leaderboard_place", {Arg("score", 40), Arg("best", 45), Arg("week", 1), Arg("all", 7)}),
                              phrase("platform.leaderboard_place", {Arg("score", 12), Arg("best", 30), Arg("week", 2), Arg("all", 9)}),
                              phrase("platform.leaderboard_place", {Arg("score", 5), Arg("best", 0), Arg("week", 0), Arg("all", 0)})}));
  EXPECT_EQ(shown().title, "hangman_");
  EXPECT_EQ(undersOf, std::vector<Screen*>{parent}) << "the game screen falls back to the lobby's parent";
  // The message that opened the screen stays at the front of the queue, for the game's screen to
  // read from its beginning.
  EXPECT_EQ(queued(), (Strings{"hangman_view", "hangman_letter"}));
}

// In the last case "chess_move" fits no prefix, so it is logged and dropped, and the "bj_end"
// behind it opens the screen. At the head of the queue "bj_end" would be dropped as a leftover;
// once routing has begun, only the prefix counts.
TEST_F(TableMenuTest, EachPrefixFindsItsGameAndTheRoutingLoopAppliesOnlyThePrefixes) {
  everyGameRouted();
  struct Case {
    Strings queue;
    std::string screen;
    Strings left;
  } const cases[] = {
      {{"archery_start"}, "archery_", {"archery_start"}},
      {{"bj_"}, "bj_", {"bj_"}},
      {{"poker_view"}, "poker_", {"poker_view"}},
      {{"president_deal"}, "president_", {"president_deal"}},
      {{"chess_move", "bj_end"}, "bj_", {"bj_end"}},
  };
  for (auto const& c : cases) {
    sit();
    for (auto const& type : c.queue) queue(type);
    frame();
    EXPECT_EQ(shown().title, c.screen) << c.queue[0];
    EXPECT_EQ(queued(), c.left) << c.queue[0];
    // The probe reads nothing from the queue, so it is emptied by hand before the next table is
    // opened.
    client.gameEvents.clear();
    ctx.pop();
    receive({{"t", "table_left"}});
    frame();
  }
  EXPECT_EQ(logLines("online: a game message of no game: "), Strings{"online: a game message of no game: chess_move"});
}

TEST_F(TableMenuTest, WithoutTheGamesRowsEveryGameMessageIsLoggedAndDropped) {
  useGameRoutes({}, {});
  sit();
  Screen* const menu = top();
  // One frame has to get through both messages, so a message without a route must not stop those
  // behind it.
  queue("poker_view");
  queue("archery_start");
  frame();
  EXPECT_EQ(top(), menu);
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(logLines("online: a game message of no game: "),
            (Strings{"online: a game message of no game: poker_view", "online: a game message of no game: archery_start"}));
}

TEST_F(TableMenuTest, AFrameWhoseReplyLeavesTheTableLeavesTheGameMessagesAlone) {
  everyGameRouted();
  sit();
  // The menu is still on the stack when the frame begins. The reply has to be handled before the
  // queue is read, or the menu would open a game for a table already left.
  receive({{"t", "table_left"}});
  queue("bj_deal");  // as if it came after
  frame();
  EXPECT_EQ(top(), lobby);
  EXPECT_EQ(queued(), Strings{"bj_deal"});
}

TEST_F(TableMenuTest, ALostConnectionReturnsToTheLobbysParent) {
  sit();
  client.end(net::Status::Lost, "test");
  // One frame takes off both the table's menu and the lobby beneath it.
  frame();
  EXPECT_EQ(top(), parent);
}

}  // namespace
}  // namespace orv::test
