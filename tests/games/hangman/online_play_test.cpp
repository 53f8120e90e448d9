// Hangman at a table of the scripted game server, over a real WebSocket:
// the server runs our own rules on its word, the player types a letter each
// time the turn comes, and the table's screen goes after the standings.

#include <gtest/gtest.h>

#include "api/orv.h"
#include "base/json.h"
#include "games/hangman/online.h"
#include "support/server/hangman_host.h"
#include "support/server/table_seat.h"
#include "support/temp_dir.h"

namespace orv::test {
namespace {

// Plays hangman from key press to server and back: one test finds a word letter by letter, the
// other chooses a word for the table. Both follow the same path: wait with seat.until() for
// something said or shown, press the letter action, answer the newest form under its token, then
// check what the server received. The waits matter because the server's answers come over a
// socket, so a key pressed too early would meet the state before them.
TEST(HangmanOnlinePlay, AWordAtTheServersTableFromItsStartToTheStandings) {
  GameServer server;
  server.playGame("hangman", [] {
    HangmanHost::Options options;
    // With a single word the game ends once "lune" is found, and the standings follow.
    options.settings.words = 1;
    options.words = {"lune"};
    return std::make_shared<HangmanHost>(options);
  });
  TestHost host({.speech = SpeechMode::AtOnce});
  ServerLink link(host, server);
  host.start();
  TableSeat seat(host, server);
  ASSERT_TRUE(seat.sitDown("Ann", "hangman", makeHangmanOnline));

  std::string const myTurn = seat.phrase("hangman.t_your_turn");
  std::size_t from = 0;
  for (char const* letter : {"L", "u", "n", "e"}) {
    SCOPED_TRACE(letter);
    ASSERT_TRUE(seat.until([&] { return seat.saidSince(from, myTurn); }));
    // Moves the mark past the turn just heard, before the letter goes out. With the mark left at
    // 0, the first turn's phrase would satisfy each later wait, and the key could come before the
    // server had answered.
    from = seat.spokenSoFar();
    std::size_t const forms = host.callsOf("show_form").size();
    host.press(ORV_ACTION_HANGMAN_LETTER);
    ASSERT_EQ(host.callsOf("show_form").size(), forms + 1);
    char const* texts[] = {letter};
    int numbers[] = {0};
    orv_form_done(host.handle(), host.callsOf("show_form").back().token, 1, texts, numbers);
  }
  ASSERT_TRUE(seat.until([&] { return !seat.screenShown(); }));
  auto const acts = server.received("hangman_act");
  ASSERT_EQ(acts.size(), 4u);
  // The capital L travels as typed, though the word is in lower case.
  EXPECT_EQ(acts[0], nlohmann::json({{"t", "hangman_act"}, {"move", "letter"}, {"text", "L"}}));
  EXPECT_TRUE(seat.saidSince(0, seat.opening("hangman.won")));
  EXPECT_TRUE(seat.saidSince(0, seat.opening("hangman.game_end_online")));
  EXPECT_TRUE(seat.saidSince(0, seat.opening("platform.leaderboard_place")));
  // The score of a table game is the server's; the local scores stay empty.
  auto const games = parseJson(readFile(host.dataDir() / "games.json"));
  // No hangman entry, an entry without scores and an empty score list all count as no local score.
  auto const* hangman = jsonMember(games, "hangman");
  EXPECT_TRUE(!hangman || !jsonMember(*hangman, "scores") || (*hangman)["scores"].empty());
  EXPECT_EQ(host.log().find("dropped"), std::string::npos);
}

TEST(HangmanOnlinePlay, TheChooserWhoseWordTheServerRefusesIsAskedAgainWithTheReason) {
  GameServer server;
  server.playGame("hangman", [] {
    HangmanHost::Options options;
    options.settings.words = 1;
    options.settings.mode = hangman::Chosen;
    // The server knows only "lune", so "Zorglub" is refused.
    options.known = {"lune"};
    return std::make_shared<HangmanHost>(options);
  });
  TestHost host({.speech = SpeechMode::AtOnce});
  ServerLink link(host, server);
  host.start();
  TableSeat seat(host, server);
  ASSERT_TRUE(seat.sitDown("Ann", "hangman", makeHangmanOnline));
  ASSERT_TRUE(seat.until([&] { return seat.saidSince(0, seat.opening("hangman.choose_your_word")); }));

  auto choose = [&](char const* word) {
    char const* texts[] = {word};
    int numbers[] = {0};
    // The form is taken anew at each call, since the one that comes back after a refusal has its
    // own call and token.
    orv_form_done(host.handle(), host.callsOf("show_form").back().token, 1, texts, numbers);
  };
  host.press(ORV_ACTION_HANGMAN_LETTER);
  ASSERT_EQ(host.callsOf("show_form").size(), 1u);
  choose("Zorglub");
  // No key is pressed for the second form; the refusal itself brings it.
  ASSERT_TRUE(seat.until([&] { return host.callsOf("show_form").size() == 2; }));
  std::string const title = host.callsOf("show_form").back().texts.at(0);
  // The reason, naming the word, then the title.
  std::string const ending = " " + seat.phrase("hangman.choose_title");
  // "Zorglub " is 8 characters long, so a title longer than 8 plus the ending has some words of
  // reason in between.
  EXPECT_TRUE(title.starts_with("Zorglub ") && title.ends_with(ending) && title.size() > 8 + ending.size()) << title;
  EXPECT_EQ(server.received("hangman_act").size(), 1u);

  choose("lune");
  ASSERT_TRUE(seat.until([&] { return seat.saidSince(0, seat.opening("hangman.word_start")); }));
  EXPECT_EQ(host.callsOf("show_form").size(), 2u);
  EXPECT_EQ(host.log().find("dropped"), std::string::npos);
}

}  // namespace
}  // namespace orv::test
