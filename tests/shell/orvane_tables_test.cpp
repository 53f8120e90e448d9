// The real orvane at the casino's tables against the scripted game server:
// a table made by kind and game, a bot, an invitation to a second person, a
// station shared with the table (a private address refused), a ban, the
// start that opens the poker table, and leaving it through its pause menu;
// an invitation joined with Ctrl+J from a side view; Escape in the sign-in
// form; a game of hangman played to its end at the terminal's prompts; and
// an online President table covered by a side view after a card and by the
// pause menu at the turn.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "orvane_process.h"
#include "support/cover_log.h"
#include "support/server/game_server.h"
#include "support/server/hangman_host.h"
#include "support/server/poker_dealer.h"
#include "support/server/president_dealer.h"
#include "support/server/server_player.h"
#include "support/temp_dir.h"

namespace orv::test {
namespace {

using nlohmann::json;

// Signed in as Ann, in the casino.
void signInAsAnn(Orvane& orvane) {
  reachMainMenu(orvane);
  orvane.type(kDown);
  ASSERT_TRUE(orvane.waitFor(said("platform.online"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(said("platform.account_menu"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(phrase("platform.field_name") + ": ")) << orvane.output();
  orvane.type("Ann\r");
  ASSERT_TRUE(orvane.waitFor(phrase("platform.field_password") + ": ")) << orvane.output();
  orvane.type("secret1234\r");
  ASSERT_TRUE(orvane.waitFor(phrase("platform.field_remember"))) << orvane.output();
  orvane.type("\r");
  ASSERT_TRUE(orvane.waitFor(before("platform.casino_title") + "Ann")) << orvane.output();
}

// New game, the kind of game `kindDowns` lines down the list, the game
// `gameDowns` lines down the next: Ann's own table of it.
void newTable(Orvane& orvane, int kindDowns, char const* kindKey, int gameDowns, char const* gameKey) {
  orvane.type(kDown);
  ASSERT_TRUE(orvane.waitFor(said("platform.table_create"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(said("platform.table_choose_category"))) << orvane.output();
  for (int i = 0; i < kindDowns; ++i) orvane.type(kDown);
  ASSERT_TRUE(orvane.waitFor(said(kindKey))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(said("platform.table_choose_game"))) << orvane.output();
  for (int i = 0; i < gameDowns; ++i) orvane.type(kDown);
  ASSERT_TRUE(orvane.waitFor(said(gameKey))) << orvane.output();
  orvane.type(kEnter);
  std::string const title = phrase("platform.table_title");  // "{name} at {game}, ..."
  ASSERT_TRUE(orvane.waitFor("Ann" + title.substr(6, title.find('{', 6) - 6) + phrase(gameKey))) << orvane.output();
}

// Escape in a typed form cancels it, alone on the line or while typing; the
// first prompt says so.
TEST(OrvaneTables, EscapeCancelsATypedForm) {
  TempDir home;
  GameServer server;
  Orvane orvane(home.path(), {"--no-speech-dispatcher", "--server", server.url()});
  reachMainMenu(orvane);
  orvane.type(kDown);
  ASSERT_TRUE(orvane.waitFor(said("platform.online"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(said("platform.account_menu"))) << orvane.output();
  for (std::string_view const keys : {"\x1b", "Zo\x1b"}) {
    orvane.type(kEnter);
    ASSERT_TRUE(orvane.waitFor(said("platform.form_cancel_hint"))) << orvane.output();
    ASSERT_TRUE(orvane.waitFor(phrase("platform.field_name") + ": ")) << orvane.output();
    orvane.type(keys);
    // Back in the menu, whose keys work again.
    ASSERT_TRUE(orvane.waitFor(std::string(kKeysOn))) << orvane.output();
    orvane.type(kDown);
    ASSERT_TRUE(orvane.waitFor(said("platform.register"))) << orvane.output();
    orvane.type(kUp);
    ASSERT_TRUE(orvane.waitFor(said("platform.login"))) << orvane.output();
  }
  EXPECT_EQ(orvane.output().find(phrase("platform.field_password")), std::string::npos) << orvane.output();
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0);
}

TEST(OrvaneTables, MakesATableInvitesSharesAStationBansStartsAndLeaves) {
  TempDir home;
  GameServer server;
  server.addAccount("Ann", "secret1234");
  server.addAccount("Bob", "secret1234");
  server.playGame("poker", [] { return std::make_shared<PokerDealer>(poker::Settings{}, 1); });
  ServerPlayer bob(server);
  ASSERT_TRUE(bob.signIn("Bob", "secret1234"));

  Orvane orvane(home.path(), {"--no-speech-dispatcher", "--server", server.url()});
  ASSERT_NO_FATAL_FAILURE(signInAsAnn(orvane));

  // New game, casino games, poker.
  ASSERT_NO_FATAL_FAILURE(newTable(orvane, 2, "platform.category_casino", 1, "poker.name"));
  auto const table = bob.next("tables");
  ASSERT_TRUE(table);

  orvane.type("b");
  ASSERT_TRUE(server.waitFor([&] { return !server.received("add_bot").empty(); })) << orvane.output();

  // Alt I: the invite list, with Bob.
  orvane.type("\x1bi");
  ASSERT_TRUE(orvane.waitFor(said("platform.invite_title"))) << orvane.output();
  orvane.type(kEnter);
  auto const invited = bob.next("invited");
  ASSERT_TRUE(invited) << orvane.output();
  bob.send({{"t", "join_table"}, {"id", invited->value("table", 0)}, {"code", ""}});
  ASSERT_TRUE(bob.next("table"));

  // Alt P with nothing playing: the radio window, for the table.
  orvane.type("\x1bp");
  ASSERT_TRUE(orvane.waitFor(phrase("platform.stream_address") + ": ")) << orvane.output();
  orvane.type("http://192.168.1.5/live\r");
  ASSERT_TRUE(orvane.waitFor(phrase("platform.stream_for") + ", 1 to 2, now 1: ")) << orvane.output();
  orvane.type("2\r");
  ASSERT_TRUE(orvane.waitFor(said("platform.account_stream_refused"))) << orvane.output();
  orvane.type("\x1bp");  // the refused address was not remembered
  ASSERT_TRUE(orvane.waitFor(phrase("platform.stream_address") + ": ")) << orvane.output();
  orvane.type("http://radio.example.com/live\r");
  ASSERT_TRUE(orvane.waitFor(phrase("platform.stream_for") + ", 1 to 2, now 1: ")) << orvane.output();
  orvane.type("2\r");
  auto const shared = bob.next("table_stream");
  ASSERT_TRUE(shared) << orvane.output();
  EXPECT_EQ(shared->value("url", ""), "http://radio.example.com/live");

  // The players line (under the start the host's table opens on, and the
  // options): Ann, Bot 1, then Bob; yes.
  orvane.type(kDown);
  ASSERT_TRUE(orvane.waitFor(said("platform.table_options"))) << orvane.output();
  orvane.type(kDown);
  ASSERT_TRUE(orvane.waitFor(before("platform.table_players"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(said("platform.table_players_title"))) << orvane.output();
  orvane.type(kEnd);
  ASSERT_TRUE(orvane.waitFor("Bob\r\n")) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(before("platform.table_ban_confirm") + "Bob")) << orvane.output();
  orvane.type(kUp);
  ASSERT_TRUE(orvane.waitFor(said("platform.yes"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(bob.next("table_banned")) << orvane.output();
  ASSERT_TRUE(orvane.waitFor("Bob\r\n")) << orvane.output();  // back on his line
  orvane.type(kEscape);
  ASSERT_TRUE(orvane.waitFor(before("platform.table_players"))) << orvane.output();

  // Start: the dealer's first message opens the poker table; Escape offers
  // the pause menu, whose last line leaves after the goodbye.
  orvane.type(kHome);
  ASSERT_TRUE(orvane.waitFor(said("platform.table_start"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(server.waitFor([&] { return !server.received("start_table").empty(); })) << orvane.output();
  ASSERT_TRUE(orvane.waitFor(before("poker.hand"))) << orvane.output();
  orvane.type(kEscape);
  ASSERT_TRUE(orvane.waitFor(said("platform.pause"))) << orvane.output();
  orvane.type(kEnd);
  ASSERT_TRUE(orvane.waitFor(said("platform.table_leave"))) << orvane.output();
  orvane.type(kEnter);
  // The goodbye is heard out first, at the pace of speech.
  ASSERT_TRUE(orvane.waitFor(said("platform.table_create"))) << orvane.output();  // the lobby, on its line
  ASSERT_TRUE(server.waitFor([&] { return !server.received("leave_table").empty(); })) << orvane.output();
  EXPECT_EQ(readFile(home / "data" / "orvane" / "debug.txt").find("a game message of no game"), std::string::npos);
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
}

// An invitation heard while a side view is shown: Ctrl+J, which a terminal
// sends as a line feed, joins from there, and the table's help names the
// keys a terminal sends (Alt I, not Ctrl I, which is Tab there).
TEST(OrvaneTables, CtrlJJoinsAnInvitationFromASideViewAndTheTableHelpNamesTerminalKeys) {
  TempDir home;
  GameServer server;
  server.addAccount("Ann", "secret1234");
  server.addAccount("Bob", "secret1234");
  server.playGame("poker", [] { return std::make_shared<PokerDealer>(poker::Settings{}, 1); });
  ServerPlayer bob(server);
  ASSERT_TRUE(bob.signIn("Bob", "secret1234"));

  Orvane orvane(home.path(), {"--no-speech-dispatcher", "--server", server.url()});
  ASSERT_NO_FATAL_FAILURE(signInAsAnn(orvane));
  orvane.type("\x1b" "2");  // Alt+2: the messages
  ASSERT_TRUE(orvane.waitFor(phrase("platform.view_messages"))) << orvane.output();

  bob.send({{"t", "create_table"}, {"game", "poker"}, {"max", 8}, {"private", false}});
  ASSERT_TRUE(bob.next("table"));
  bob.send({{"t", "invite"}, {"name", "Ann"}});
  ASSERT_TRUE(bob.next("invite_sent"));
  std::string const invited = phrase("platform.invited");  // "{name} invites you to play {game}. Press Ctrl J ..."
  ASSERT_TRUE(orvane.waitFor(invited.substr(invited.find("{game}") + 6))) << orvane.output();

  orvane.type("\n");
  ASSERT_TRUE(server.waitFor([&] { return !server.received("join_table").empty(); })) << orvane.output();
  std::string const title = phrase("platform.table_title");  // "{name} at {game}, ..."
  ASSERT_TRUE(orvane.waitFor("Bob" + title.substr(6, title.find('{', 6) - 6) + phrase("poker.name")))
      << orvane.output();

  orvane.type("\x1b[1;2P");  // Shift+F1: the table's help
  std::string const help = phrase("platform.table_help_terminal");
  EXPECT_NE(help.find("Alt I"), std::string::npos);
  ASSERT_TRUE(orvane.waitFor(help)) << orvane.output();
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

// Hangman takes another way through the menus than the card games, and its
// moves are typed at the terminal's prompts: a letter, then the whole word
// (Alt+Enter), to the end of the game, its standings and the place; the
// table menu then takes the player back to the casino.
TEST(OrvaneTables, PlaysAGameOfHangmanToItsEndAndLeavesTheTable) {
  TempDir home;
  GameServer server;
  server.addAccount("Ann", "secret1234");
  server.refuseBots("hangman");
  HangmanHost::Options options;
  options.settings.words = 1;
  options.words = {"lune"};
  server.playGame("hangman", [options] { return std::make_shared<HangmanHost>(options); });

  Orvane orvane(home.path(), {"--no-speech-dispatcher", "--server", server.url()});
  ASSERT_NO_FATAL_FAILURE(signInAsAnn(orvane));
  ASSERT_NO_FATAL_FAILURE(newTable(orvane, 3, "platform.category_puzzle", 0, "hangman.name"));
  orvane.type("b");
  ASSERT_TRUE(orvane.waitFor(said("platform.account_no_bots_here"))) << orvane.output();

  orvane.type(kHome);
  ASSERT_TRUE(orvane.waitFor(said("platform.table_start"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(before("hangman.word_start"))) << orvane.output();
  ASSERT_TRUE(orvane.waitFor(said("hangman.t_your_turn"))) << orvane.output();
  EXPECT_EQ(orvane.output().find(before("hangman.joined")), std::string::npos) << "the starter joins nothing";
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(phrase("hangman.letter_field") + ": ")) << orvane.output();
  orvane.type("n\r");
  std::string const good = phrase("hangman.good");  // "{letter}: yes, {n} ..."
  ASSERT_TRUE(orvane.waitFor("N" + good.substr(8, good.find('{', 8) - 8))) << orvane.output();
  orvane.type("\x1b\r");  // Alt+Enter: the whole word
  ASSERT_TRUE(orvane.waitFor(phrase("hangman.word_field") + ": ")) << orvane.output();
  orvane.type("lune\r");
  ASSERT_TRUE(orvane.waitFor(before("hangman.won") + "lune")) << orvane.output();
  ASSERT_TRUE(orvane.waitFor(before("hangman.game_end_online"))) << orvane.output();
  ASSERT_TRUE(orvane.waitFor(before("platform.leaderboard_place"))) << orvane.output();

  // Back at the table menu once the last words are said; its last line leaves.
  ASSERT_TRUE(orvane.waitFor(said("platform.table_start"))) << orvane.output();
  orvane.type(kEnd);
  ASSERT_TRUE(orvane.waitFor(said("platform.table_leave"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(server.waitFor([&] { return !server.received("leave_table").empty(); })) << orvane.output();
  ASSERT_TRUE(orvane.waitFor(said("platform.table_create"))) << orvane.output();
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

// A cover over an online President table with two bots, at a moment of the
// game: what the table was saying and what the server sent meanwhile (the
// bots play on) is said once after the cover, in order, none of it under
// the cover, and none of the cover's own lines again.
struct TableCover {
  char const* name;
  // The moment: just after the card the player leads with, or at the
  // player's turn.
  bool afterCard;
  std::string cover;
  char const* coveredKey;  // a line the cover says
  std::string uncover;
};

void PrintTo(TableCover const& row, std::ostream* out) { *out << row.name; }

class OnlineTableCovers : public testing::TestWithParam<TableCover> {};

TEST_P(OnlineTableCovers, WhatTheTableSaysUnderTheCoverIsSaidOnceAfterIt) {
  TableCover const& row = GetParam();
  TempDir home;
  GameServer server;
  server.addAccount("Ann", "secret1234");
  server.playGame("president",
                  [] { return std::make_shared<PresidentDealer>(PresidentDealer::Options{.seats = 3, .rounds = 1}); });
  Orvane orvane(home.path(), {"--no-speech-dispatcher", "--server", server.url()});
  ASSERT_NO_FATAL_FAILURE(signInAsAnn(orvane));
  // New game, card games, President; two bots; start.
  ASSERT_NO_FATAL_FAILURE(newTable(orvane, 1, "platform.category_cards", 0, "president.name"));
  orvane.type("b");
  ASSERT_TRUE(server.waitFor([&] { return server.received("add_bot").size() == 1; })) << orvane.output();
  orvane.type("b");
  ASSERT_TRUE(server.waitFor([&] { return server.received("add_bot").size() == 2; })) << orvane.output();
  orvane.type(kHome);
  ASSERT_TRUE(orvane.waitFor(said("platform.table_start"))) << orvane.output();
  orvane.type(kEnter);

  std::string const turn = "Your turn";
  ASSERT_EQ(before("president.your_turn_beat").substr(0, turn.size()), turn);
  ASSERT_EQ(before("president.your_turn_open").substr(0, turn.size()), turn);
  ASSERT_TRUE(orvane.waitFor(turn, 60s)) << orvane.output();
  if (row.afterCard) {
    // The dealer's deal has the player beat the bots' lead, take the trick
    // and lead: the bots answer that card.
    orvane.type(kEnter);
    ASSERT_TRUE(orvane.waitFor(before("president.your_turn_open"), 30s)) << orvane.output();
    orvane.type(kEnter);
    ASSERT_TRUE(orvane.waitFor(before("president.you_play"))) << orvane.output();
  }

  std::filesystem::path const log = home.path() / "data" / "orvane" / "debug.txt";
  std::size_t const coveredAt = CoverLog::mark(log);
  orvane.type(row.cover);
  ASSERT_TRUE(orvane.waitFor(phrase(row.coveredKey))) << orvane.output();
  // The server plays on meanwhile: after a card, the bots' plays arrive.
  if (row.afterCard) {
    ASSERT_TRUE(server.waitFor([&] { return server.received("president_act").size() == 2; })) << orvane.output();
  }
  orvane.waitFor("\x01 never printed", 1500ms);
  std::size_t const uncoveredAt = CoverLog::mark(log);
  orvane.type(row.uncover);

  CoverLog cover;
  for (int i = 0; i < 600 && !cover.read(log, coveredAt, uncoveredAt); ++i)
    orvane.waitFor("\x01 never printed", 100ms);
  EXPECT_TRUE(cover.read(log, coveredAt, uncoveredAt)) << "every held line said after the cover, in order\n"
                                                       << readFile(log);
  // Long enough for a held block said a second time to begin.
  orvane.waitFor("\x01 never printed", 1500ms);
  cover.read(log, coveredAt, uncoveredAt);
  cover.expectSaidOnce(row.uncover == "\x1b" "1");
  for (std::string const& text : cover.under) {
    EXPECT_FALSE(text.starts_with("Bot ") || text.starts_with(turn)) << "the table spoke under the cover: " << text;
  }
  if (row.afterCard) {
    auto const botPlays = std::count_if(cover.after.begin(), cover.after.end(),
                                        [](std::string const& text) { return text.starts_with("Bot "); });
    EXPECT_GT(botPlays, 0) << "the bots' plays under the cover are said after it\n" << readFile(log);
  }
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
}

// Ann at an online President table with two bots, at her first turn.
void presidentTurn(Orvane& orvane, GameServer& server) {
  ASSERT_NO_FATAL_FAILURE(signInAsAnn(orvane));
  ASSERT_NO_FATAL_FAILURE(newTable(orvane, 1, "platform.category_cards", 0, "president.name"));
  for (std::size_t bots = 1; bots <= 2; ++bots) {
    orvane.type("b");
    ASSERT_TRUE(server.waitFor([&] { return server.received("add_bot").size() == bots; })) << orvane.output();
  }
  orvane.type(kHome);
  ASSERT_TRUE(orvane.waitFor(said("platform.table_start"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor("Your turn", 60s)) << orvane.output();
}

// Another player stops the game while a cover is up: nothing of it under
// the cover; after it the stop, and not the turn it made stale.
TEST_P(OnlineTableCovers, AnotherPlayersStopIsSaidAfterTheCoverWithoutTheStaleTurn) {
  TableCover const& row = GetParam();
  TempDir home;
  GameServer server;
  server.addAccount("Ann", "secret1234");
  server.playGame("president",
                  [] { return std::make_shared<PresidentDealer>(PresidentDealer::Options{.seats = 3, .rounds = 1}); });
  Orvane orvane(home.path(), {"--no-speech-dispatcher", "--server", server.url()});
  ASSERT_NO_FATAL_FAILURE(presidentTurn(orvane, server));
  orvane.type(row.cover);
  ASSERT_TRUE(orvane.waitFor(phrase(row.coveredKey))) << orvane.output();
  std::size_t const covered = orvane.output().size();
  server.playAs("bobby", {{"t", "president_stop"}});
  orvane.waitFor("\x01 never printed", 1500ms);
  std::string stopped = phrase("president.stopped_by");
  stopped.replace(stopped.find("{name}"), 6, "bobby");
  EXPECT_EQ(orvane.output().find(stopped, covered), std::string::npos) << "said under the cover";
  std::size_t const uncovered = orvane.output().size();
  orvane.type(row.uncover);
  ASSERT_TRUE(orvane.waitFor(stopped, 30s)) << orvane.output().substr(covered);
  std::string const after = orvane.output().substr(uncovered);
  EXPECT_EQ(after.substr(0, after.find(stopped)).find("Your turn"), std::string::npos)
      << "the stale turn said after the cover\n"
      << after;
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
}

// Another player's words come and the player moves at once: the move is
// answered first, and the words, cut by the answer, are said again after
// it, once. Said again, they may be cut once more by the player's next
// turn, which comes ahead of every line of others'; whether the turn comes
// before or while they are said depends on when the bots' moves arrive,
// so only what the answer caused is counted: once before it, once between
// it and the next turn.
TEST(OrvaneTables, PrivateWordsFollowedAtOnceByAMoveComeAgainAfterItsAnswer) {
  TempDir home;
  GameServer server;
  server.addAccount("Ann", "secret1234");
  server.playGame("president",
                  [] { return std::make_shared<PresidentDealer>(PresidentDealer::Options{.seats = 3, .rounds = 1}); });
  Orvane orvane(home.path(), {"--no-speech-dispatcher", "--server", server.url()});
  ASSERT_NO_FATAL_FAILURE(presidentTurn(orvane, server));
  std::size_t const from = orvane.output().size();
  server.send({{"t", "told"}, {"from", "Cy"}, {"to", "Ann"}, {"text", "see you at eight"}});
  std::string words = phrase("platform.chat_private");
  words.replace(words.find("{name}"), 6, "Cy");
  words.replace(words.find("{text}"), 6, "see you at eight");
  ASSERT_TRUE(orvane.waitFor(words)) << orvane.output().substr(from);
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(before("president.you_play"), 30s)) << orvane.output().substr(from);
  orvane.waitFor("\x01 never printed", 3s);
  std::string const heard = orvane.output().substr(from);
  std::size_t const answer = heard.find(before("president.you_play"));
  std::size_t const turn = heard.find("Your turn", answer);
  auto const times = [&](std::size_t begin, std::size_t end) {
    std::size_t n = 0;
    for (auto at = heard.find(words, begin); at < end; at = heard.find(words, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(times(0, answer), 1u) << "said again before the answer\n" << heard;
  EXPECT_LE(times(answer, turn), 1u) << "said more than once after the answer\n" << heard;
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
}

INSTANTIATE_TEST_SUITE_P(
    President, OnlineTableCovers,
    testing::Values(TableCover{"MessagesAfterACard", true, "\x1b" "2", "platform.view_messages", "\x1b" "1"},
                    TableCover{"PauseMenuAtTheTurn", false, std::string(kEscape), "platform.resume",
                               std::string(kEnter)},
                    TableCover{"LeaderboardAtTheTurn", false, "\x1b" "0", "platform.view_leaderboard", "\x1b" "1"}),
    [](testing::TestParamInfo<TableCover> const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv::test
