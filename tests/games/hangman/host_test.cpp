// The scripted server's hangman host: turns on one shared board, the
// chooser's words, refusals, and a table game to its standings.

#include <gmock/gmock.h>

#include "support/server/hangman_host.h"

namespace orv::test {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;

// The events sent to everybody, as "t" or "t:player".
std::vector<std::string> events(std::vector<TableMessage> const& out, std::string const& to = "") {
  std::vector<std::string> list;
  for (auto const& m : out) {
    // Messages for everybody have an empty `to`, so the default leaves out what was sent to one
    // person. Other kinds of message are passed over whoever they are for.
    if (m.to != to || m.message["t"] != "hangman_event") continue;
    json const& e = m.message["e"];
    list.push_back(e.value("t", "") + (e.contains("player") ? ":" + e.value("player", "") : ""));
  }
  return list;
}

HangmanHost::Options options(std::int32_t words, std::int32_t mode) {
  HangmanHost::Options o;
  o.settings.words = words;
  o.settings.mode = mode;
  // With one word to draw from, the tests know the board: lune.
  o.words = {"lune"};
  return o;
}

json act(std::string const& move, std::string const& text = "") {
  json m = {{"t", "hangman_act"}, {"move", move}};
  if (!text.empty()) m["text"] = text;
  return m;
}

TEST(HangmanHost, PlayersTakeTurnsOnOneBoardUntilTheStandings) {
  HangmanHost host(options(1, hangman::TableTurns));
  auto out = host.begin({"Ann", "Bo"});
  EXPECT_THAT(events(out), ElementsAre("game_start", "word_start", "turn:Ann"));
  // Each person sees the table before its first word ahead of any event, so
  // that nobody is told of joining a game that begins; then the word.
  int views = 0;
  // Set at the first event, so the loop checks the order of the messages as well as their content.
  // Two people with one view before it and one after make the 4 views.
  bool evented = false;
  for (auto const& m : out) {
    if (m.message["t"] == "hangman_event") evented = true;
    if (m.message["t"] != "hangman_view") continue;
    ++views;
    EXPECT_EQ(m.message["view"]["you"], m.to == "Ann" ? 0 : 1);
    EXPECT_EQ(m.message["view"]["word_number"], evented ? 1 : 0);
    EXPECT_EQ(m.message["view"]["phase"], evented ? "playing" : "");
  }
  EXPECT_EQ(views, 4);

  out = host.receive("Bo", act("letter", "l"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, json({{"t", "account_error"}, {"code", "not_your_turn"}}));

  // The host finds "ann" whatever the case but names her in its events as begin was given the
  // name. A good letter passes the turn on just as a bad one does.
  EXPECT_THAT(events(host.receive("ann", act("letter", "L"))), ElementsAre("good:Ann", "turn:Bo"));
  EXPECT_THAT(events(host.receive("Bo", act("letter", "x"))), ElementsAre("bad:Bo", "turn:Ann"));
  // The series has one word, so this right guess brings the end of the word and of the game in the
  // same reply.
  out = host.receive("Ann", act("word", "lune"));
  EXPECT_THAT(events(out), ElementsAre("guess:Ann", "won:Ann", "word_end", "game_end"));
  json standings;
  std::vector<std::string> types;
  for (auto const& m : out) {
    if (m.message["t"] == "hangman_event" && m.message["e"]["t"] == "game_end") standings = m.message["e"]["standings"];
    // The address is kept because it differs: each player gets a hangman_place, while hangman_end
    // goes to everybody and so ends in a bare @.
    if (m.message["t"] != "hangman_event") types.push_back(m.message["t"].get<std::string>() + "@" + m.to);
  }
  EXPECT_THAT(types, ElementsAre("hangman_place@Ann", "hangman_place@Bo", "hangman_end@"));
  ASSERT_EQ(standings.size(), 2u);
  EXPECT_GT(standings[0].value("points", 0), 0);
  EXPECT_EQ(standings[0].value("won", 0), 1);
  // The default of -1 makes a missing "points" fail, where a default of 0 would hide it.
  EXPECT_EQ(standings[1].value("points", -1), 0);
  EXPECT_TRUE(host.receive("Bo", act("letter", "u")).empty()) << "the game is over";
}

TEST(HangmanHost, TheChooserSetsTheWordAndTheOthersGuessIt) {
  HangmanHost host(options(5, hangman::Chosen));
  auto out = host.begin({"Ann", "Bo", "Cy"});
  // The chooser is asked and the others are told who is choosing, each in a message of their own.
  EXPECT_THAT(events(out, "Ann"), ElementsAre("choose"));
  EXPECT_THAT(events(out, "Bo"), ElementsAre("choosing:Ann"));
  EXPECT_EQ(host.receive("Bo", act("choose", "porte")).at(0).message["code"], "not_your_turn");

  out = host.receive("Ann", act("choose", "Soleil"));
  EXPECT_THAT(events(out), ElementsAre("word_start", "turn:Bo"));
  // Only the chooser gets your_word; the others just learn from word_start who chose.
  EXPECT_THAT(events(out, "Ann"), ElementsAre("your_word"));
  for (auto const& m : out) {
    if (m.message["t"] == "hangman_event" && m.message["e"]["t"] == "word_start") {
      EXPECT_EQ(m.message["e"]["chooser"], "Ann");
    }
  }
  EXPECT_EQ(host.game.board.word, U"soleil");
  EXPECT_THAT(events(host.receive("Bo", act("letter", "s"))), ElementsAre("good:Bo", "turn:Cy"));
  // Bo and Cy take turns around Ann, so the turn after Cy goes back to Bo.
  EXPECT_THAT(events(host.receive("Cy", act("letter", "z"))), ElementsAre("bad:Cy", "turn:Bo")) << "never the chooser";
}

TEST(HangmanHost, AChosenWordIsRefusedToTheChooserAlone) {
  auto o = options(5, hangman::Chosen);
  // This list is what makes a word unknown. The test above leaves it unset, and there Soleil is
  // taken although the host's own words hold only lune.
  o.known = {"lune", "Soleil"};
  HangmanHost host(o);
  host.begin({"Ann", "Bo"});
  struct {
    char const* typed;
    // None of these is in the known list, so the last three also show that length and letters are
    // reported ahead of unknown. sol has 3 letters and the long text 15, while the 7 of zorglub
    // pass.
    char const* why;
  } const cases[] = {{"zorglub", "unknown"}, {"sol", "length"}, {"abcdefghijklmno", "length"}, {"so-leil", "letters"}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.typed);
    auto const out = host.receive("Ann", act("choose", c.typed));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, "Ann");
    EXPECT_EQ(out[0].message, json({{"t", "hangman_event"}, {"e", {{"t", "word_refused"}, {"why", c.why}, {"word", c.typed}}}}));
    // A refusal leaves the phase as it was, so the same chooser can try again, as the accepted
    // SOLEIL shows. It also matches the listed Soleil despite its case.
    EXPECT_EQ(host.phase, "choosing");
  }
  EXPECT_THAT(events(host.receive("Ann", act("choose", "SOLEIL"))), ElementsAre("word_start", "turn:Bo"));
}

TEST(HangmanHost, PauseStopAndSave) {
  HangmanHost host(options(5, hangman::TableTurns));
  host.begin({"Ann"});
  EXPECT_EQ(host.receive("Ann", {{"t", "hangman_pause"}}).at(0).message,
            json({{"t", "hangman_paused"}, {"paused", true}, {"by", "Ann"}}));
  // Ann is alone, so the turn is hers; it is the pause that refuses the letter, with the same code
  // as a move out of turn.
  EXPECT_EQ(host.receive("Ann", act("letter", "l")).at(0).message["code"], "not_your_turn");
  host.receive("Ann", {{"t", "hangman_pause"}});
  auto const saved = host.receive("Ann", {{"t", "save_game"}});
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].message, json({{"t", "hangman_saved"}, {"by", "Ann"}}));
  EXPECT_EQ(saved[1].message, json({{"t", "hangman_end"}, {"stopped", false}}));

  // Saving ended the first game, so stopping needs a host of its own. Here hangman_end says
  // stopped and by whom, where after a save it says false and names nobody.
  HangmanHost stopped(options(5, hangman::TableTurns));
  stopped.begin({"Ann"});
  EXPECT_EQ(stopped.receive("Ann", {{"t", "hangman_stop"}}).at(0).message,
            json({{"t", "hangman_end"}, {"stopped", true}, {"by", "Ann"}}));
}

TEST(HangmanHost, ATurnOrAChoiceOfSomebodyWhoLeftGoesToTheNext) {
  HangmanHost host(options(5, hangman::TableTurns));
  host.begin({"Ann", "Bo", "Cy"});
  // The turn was Ann's, so leaving passes it on at once. Bo's letter further down then hands it to
  // Cy, not back to the empty seat.
  EXPECT_THAT(events(host.leave("ANN")), ElementsAre("turn_passed:Ann", "turn:Bo"));
  EXPECT_TRUE(host.leave("Ann").empty()) << "once";
  EXPECT_THAT(events(host.receive("Bo", act("letter", "x"))), ElementsAre("bad:Bo", "turn:Cy"));

  HangmanHost chosen(options(5, hangman::Chosen));
  chosen.begin({"Ann", "Bo", "Cy"});
  auto const out = chosen.leave("Ann");
  EXPECT_THAT(events(out, "Cy"), ElementsAre("choose")) << "the next chooser is asked";
  EXPECT_EQ(chosen.chooser, "Cy");
  // Alone, nobody is left to guess a chosen word.
  EXPECT_THAT(events(chosen.leave("Bo")), ElementsAre("game_end"));
  EXPECT_TRUE(chosen.finished());
}

}  // namespace
}  // namespace orv::test
