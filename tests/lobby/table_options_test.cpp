// The host's options line: the game's options menu over the table's options
// (an empty object for anything that is not one), the options message sent
// on validation, and the language a hangman table gets before it starts.

#include "lobby/table_options.h"

#include <gtest/gtest.h>

#include "table_fixture.h"

namespace orv::test {
namespace {

using nlohmann::json;

class TableOptionsTest : public AtTableTest {
 protected:
  TableOptionsTest() {
    // The second string is the message prefix: "bj" gives the type "bj_options" expected below.
    useGameRoutes({}, {{"blackjack", "bj", [this](Context&, json const& settings, OptionsDone d) {
                          opened.push_back(settings);
                          done = std::move(d);
                          return probe("options");
                        }}});
  }

  std::vector<json> opened;
  OptionsDone done;
};

TEST_F(TableOptionsTest, TheMenuOpensOverTheStoredOptionsOrAnEmptyObject) {
  struct Case {
    json stored;
    json settings;
  } const cases[] = {
      {{{"think_seconds", 12}}, {{"think_seconds", 12}}},
      {{{"think_seconds", "soon"}}, {{"think_seconds", "soon"}}},
      {nullptr, json::object()},
      {"not an object", json::object()},
      {{1, 2}, json::object()},
      {7, json::object()},
  };
  sit({{"game", "blackjack"}});
  ASSERT_EQ(lines()[1], phrase("platform.table_options"));
  for (auto const& c : cases) {
    // Written straight into the client, so each odd value reaches the options line exactly as
    // listed.
    client.table.options = c.stored;
    top()->choose(ctx, 1);
    EXPECT_EQ(shown().title, "options");
    // Takes the probe screen off again; otherwise the next `choose` would go to it and not to the
    // table's menu.
    ctx.pop();
  }
  // Has to hold before the loop below, which uses one index for both lists.
  ASSERT_EQ(opened.size(), std::size(cases));
  for (std::size_t i = 0; i < opened.size(); ++i) EXPECT_EQ(opened[i], cases[i].settings) << cases[i].stored.dump();
}

TEST_F(TableOptionsTest, ValidatedOptionsGoToTheServerUnderTheGamesPrefixEvenAfterLeaving) {
  sit({{"game", "blackjack"}, {"options", {{"think_seconds", 12}}}});
  top()->choose(ctx, 1);
  ASSERT_TRUE(done);
  done(ctx, {{"think_seconds", 30}});
  EXPECT_EQ(takeSent(), (std::vector<json>{{{"t", "bj_options"}, {"options", {{"think_seconds", 30}}}}}));
  // Sending does not touch the local copy: it stays at 12 although 30 was just sent.
  EXPECT_EQ(client.table.options, json({{"think_seconds", 12}})) << "until the server's answer";

  ctx.pop();
  receive({{"t", "table_left"}});
  frame();
  // The callback outlives both its screen and the table, and still sends under the prefix it was
  // made with.
  done(ctx, {{"think_seconds", 5}});
  EXPECT_EQ(sentTypes(), Strings{"bj_options"});
  transport.sent.clear();
  // Without a client the callback must do nothing. The sent list was emptied just before, so the
  // final check speaks of this call alone.
  ctx.online = nullptr;
  done(ctx, {{"think_seconds", 5}});
  ctx.online = &client;
  EXPECT_TRUE(transport.sent.empty());
}

// The language is filled in only for a hangman table that is not saved and has no usable language.
// An empty string counts as none, options that are not an object count as none, and "de" falls
// back to "en".
TEST_F(TableOptionsTest, AHangmanTableWithoutALanguageGetsThePlayersBeforeItStarts) {
  struct Case {
    json table;
    std::string stored;  // replaces the options when not "-"
    std::string language;
    std::vector<json> before;  // sent before "start_table"
  } const cases[] = {
      {{{"game", "hangman"}}, "-", "en", {{{"t", "hangman_options"}, {"options", {{"language", "en"}}}}}},
      {{{"game", "hangman"}}, "-", "fr", {{{"t", "hangman_options"}, {"options", {{"language", "fr"}}}}}},
      {{{"game", "hangman"}}, "-", "de", {{{"t", "hangman_options"}, {"options", {{"language", "en"}}}}}},
      {{{"game", "hangman"}, {"options", {{"language", ""}}}}, "-", "fr",
       {{{"t", "hangman_options"}, {"options", {{"language", "fr"}}}}}},
      {{{"game", "hangman"}}, "{broken", "fr", {{{"t", "hangman_options"}, {"options", {{"language", "fr"}}}}}},
      {{{"game", "hangman"}, {"options", {{"language", "fr"}}}}, "-", "en", {}},
      {{{"game", "hangman"}, {"saved", true}}, "-", "fr", {}},
      {{{"game", "poker"}}, "-", "fr", {}},
  };
  for (auto const& c : cases) {
    sit(c.table);
    if (c.stored != "-") client.table.options = c.stored;
    // Set after sitting down, so the right answer comes only if the language is read when the
    // start line is chosen.
    lang.code = c.language;
    top()->choose(ctx, 0);
    // The order matters: the options have to arrive before "start_table", and where `before` is
    // empty the start message must be the only one.
    std::vector<json> want = c.before;
    want.push_back({{"t", "start_table"}});
    EXPECT_EQ(takeSent(), want) << c.table.dump() << " " << c.language;
    receive({{"t", "table_left"}});
    frame();
  }
}


// The program's own rows: the five games' screens in the order the client
// tests their prefixes, and each of the four options menus opening from the
// host's options line over the table's options.
TEST_F(AtTableTest, TheProgramRoutesTheFiveGamesAndOpensEachOptionsMenu) {
  restoreGameRoutes();
  Strings prefixes;
  for (auto const& row : onlineScreenMakers()) prefixes.push_back(row.prefix);
  EXPECT_EQ(prefixes, (Strings{"bj_", "poker_", "president_", "hangman_", "archery_"}));

  struct Case {
    std::string game, title;
  } const cases[] = {
      {"blackjack", "blackjack.options_title"},
      {"poker", "poker.options_title"},
      {"president", "president.options_title"},
      {"hangman", "hangman.options_title"},
  };
  EXPECT_EQ(tableOptionsMakers().size(), std::size(cases));
  for (auto const& c : cases) {
    sit({{"game", c.game}});
    ASSERT_EQ(lines()[1], phrase("platform.table_options")) << c.game;
    // Kept to tell a menu that opened from a choice that did nothing.
    Screen* const table = top();
    table->choose(ctx, 1);
    ASSERT_NE(top(), table) << c.game;
    EXPECT_EQ(shown().title, phrase(c.title)) << c.game;
    ctx.pop();
    receive({{"t", "table_left"}});
    frame();
  }
  // Archery has a screen but no options menu, hence five prefixes against four makers.
  EXPECT_EQ(tableOptionsFor("archery"), nullptr);
}

}  // namespace
}  // namespace orv::test
