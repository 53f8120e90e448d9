// Each game played in the real orvane, covered the way a player covers it
// with that cover's own key at a moment when the game is speaking: the pause
// menu, the leave question, the game's stop question, the help, the list of
// keys, a side view (a mixer key pressed there too) and the radio's typed
// line. The debug log tells what the cover held; once the game is uncovered
// each of those lines is said once, in order, none of them under the cover,
// and none of the cover's own lines is said again. Where the
// player's turn has a clock, a question or the pause menu held open past the
// turn's whole time neither ends the turn nor closes itself, and the turn
// runs out once the player is back; behind a side view the turn runs out,
// and neither its end nor the bots' play after it is said in the view.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "orvane_process.h"
#include "support/cover_log.h"
#include "support/temp_dir.h"

namespace orv::test {
namespace {

// The longest start two phrases share.
std::string sharedStart(char const* a, char const* b) {
  std::string const x = phrase(a);
  std::string const y = phrase(b);
  auto const differ = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
  return x.substr(0, static_cast<std::size_t>(differ.first - x.begin()));
}

constexpr std::string_view kShiftF1 = "\x1b[1;2P";
constexpr std::string_view kF6 = "\x1b[17~";  // the mixer's volume down
constexpr std::string_view kKeyList = "\x1bH";  // Alt+Shift+H
constexpr std::string_view kLeaderboard = "\x1b" "0";
constexpr std::string_view kGameView = "\x1b" "1";
// What an arrow that lands says first, besides its points ("8 points.").
constexpr char const* kArrowResults[] = {"archery.miss_1", "archery.miss_2", "archery.miss_3", "archery.ten_1",
                                         "archery.ten_2",  "archery.ten_3",  "archery.ten_4"};

// How a game is reached from the main menu: its category and its line, by
// their places in their menus, a level to choose first, and whether a local
// table stands before it.
struct Road {
  int category;
  char const* categoryKey;
  int line;
  char const* lineKey;
  bool level;
  bool table;
  // The game's stored object, written before the program starts.
  char const* stored;
  // The table is the stored one saved table, resumed from the saved games.
  bool saved = false;
};

Road const kArchery{0, "platform.category_skill", 0, "archery.game", true, true, R"({"bots": 1})"};
// A player who heard the instructions and the tour of sounds once: the
// introduction is its last two lines, a few seconds rather than two minutes.
Road const kHensprint{0, "platform.category_skill", 1, "hen_sprint.name", false, false, R"({"instructed": true})"};
Road const kPresident{1, "platform.category_cards", 0, "president.name", false, true, R"({"bots": 3})"};
// A saved table whose shoe begins with `first` and goes on with no ace and
// no ten, so that no later deal asks about insurance or ends at once in a
// blackjack.
std::string savedShoe(std::string const& first) {
  std::string shoe = first;
  for (int i = 0; i < 120; ++i)
    shoe += (shoe.empty() ? "" : ",") + std::string("[") + std::to_string(2 + i % 8) + "," + std::to_string(i % 4) + "]";
  return R"({"saved": [{"id": 1, "when": 0, "table": {"bots": [], "hands": 1, "dealt": 0, "shoe": [)" + shoe + "]}}]}";
}
std::string const kStackedShoe = savedShoe("");
// The categories and games offered among the saved ones: blackjack alone.
Road const kBlackjack{0, "platform.category_casino", 0, "blackjack.name", false, true, kStackedShoe.c_str(), true};
// The first deal gives the player 7 and Queen and the dealer an ace over a
// five: the insurance question follows the cards.
std::string const kAceUp = savedShoe("[7,0],[1,0],[12,0],[5,0]");
Road const kBlackjackAceUp{0, "platform.category_casino", 0, "blackjack.name", false, true, kAceUp.c_str(), true};
Road const kPokerClock{2, "platform.category_casino", 1, "poker.name", false, true,
                       R"({"bots": 1, "options": {"think_seconds": 5}})"};
Road const kPresidentClock{1, "platform.category_cards", 0, "president.name", false, true,
                           R"({"bots": 3, "options": {"think_seconds": 5}})"};
Road const kHangman{3, "platform.category_puzzle", 0, "hangman.name", false, true, "{}"};

char const* gameId(Road const& road) {
  std::string_view const line = road.lineKey;
  return line.starts_with("archery") ? "archery" : line.starts_with("hen_sprint") ? "hen_sprint"
         : line.starts_with("president")                                         ? "president"
         : line.starts_with("blackjack")                                         ? "blackjack"
         : line.starts_with("poker")                                             ? "poker"
                                                                                 : "hangman";
}

struct Row {
  char const* name;
  Road road;
  // After the game opened, the steps to the moment (none when it comes by
  // itself): each waits for a line and then types its keys. Then the start
  // of a line the game says at the moment.
  std::vector<std::pair<std::string, std::string>> steps;
  std::string moment;
  // The cover's key, a line it says once it covers the game, and the keys
  // that take it away (none for the help, which ends by itself).
  std::string cover;
  std::string covered;
  std::string uncover;
  // At a turn with a clock: a line the turn's end says, which must not come
  // while the cover is open and must come once it is gone.
  std::string timeUp;
  // Played by the sanitized builds too. They run the program many times
  // slower, so they play one row of each kind: a side view, a question, a
  // clock; the normal build plays them all.
  bool sanitized = false;
  // A line the game says only once every held line was said (a question
  // that follows the cards it asks about).
  std::string afterHeld;
  // A game that goes on behind a side view: the line of the player's turn
  // running out there and a line of the game after it, both said only once
  // the game view is back.
  std::string behind;
  std::string behindNext;
};

void PrintTo(Row const& row, std::ostream* out) { *out << row.name; }

// Reads what the program prints for `length` without waiting for anything.
void listen(Orvane& orvane, Clock::duration length) { orvane.waitFor("\x01 never printed", length); }

void pick(Orvane& orvane, int downs, char const* key) {
  orvane.type(kHome);
  for (int i = 0; i < downs; ++i) orvane.type(kDown);
  ASSERT_TRUE(orvane.waitFor(said(key))) << orvane.output();
  orvane.type(kEnter);
}

// From the main menu to the game's first line.
void openGame(Orvane& orvane, Road const& road) {
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(orvane));
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(said("platform.table_create"))) << orvane.output();
  if (road.saved) {
    pick(orvane, 1, "platform.saved_title");
  } else {
    orvane.type(kEnter);
  }
  ASSERT_TRUE(orvane.waitFor(said(road.saved ? "platform.saved_choose_category" : "platform.table_choose_category")))
      << orvane.output();
  pick(orvane, road.category, road.categoryKey);
  pick(orvane, road.line, road.lineKey);
  if (road.level) pick(orvane, 0, "platform.level_beginner");
  if (road.saved) {
    // The one saved table's line begins with the game's name.
    orvane.type(kHome);
    ASSERT_TRUE(orvane.waitFor(phrase(road.lineKey) + ", ")) << orvane.output();
    orvane.type(kEnter);
  }
  if (road.table) pick(orvane, 0, road.saved ? "platform.table_resume" : "platform.table_start");
}

// A home whose stored games hold the road's game object.
template <class Param>
class GameHome : public testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    Road const& road = this->GetParam().road;
    std::filesystem::create_directories(home.path() / "data" / "orvane");
    std::ofstream(home.path() / "data" / "orvane" / "games.json")
        << R"({")" << gameId(road) << R"(": )" << road.stored << "}";
  }

  void open(Orvane& orvane, Road const& road) { openGame(orvane, road); }

  std::filesystem::path log() const { return home.path() / "data" / "orvane" / "debug.txt"; }

  TempDir home;
};

using CoveredGames = GameHome<Row>;

TEST_P(CoveredGames, WhatTheGameWasSayingIsSaidOnceAfterTheCover) {
  Row const& row = GetParam();
  if (ORV_SANITIZED && !row.sanitized) GTEST_SKIP() << "played by the normal build";
  Orvane orvane(home.path());
  ASSERT_TRUE(orvane.started());
  ASSERT_NO_FATAL_FAILURE(open(orvane, row.road));
  for (auto const& [ready, keys] : row.steps) {
    ASSERT_TRUE(orvane.waitFor(ready, 60s)) << orvane.output();
    orvane.type(keys);
  }
  ASSERT_TRUE(orvane.waitFor(row.moment, 60s)) << orvane.output();
  if (!row.behind.empty()) {
    // The turn's clock starts once its line is said.
    std::size_t const saying = CoverLog::mark(log());
    for (int i = 0; i < 300 && readFile(log()).find("speech: then", saying) == std::string::npos; ++i)
      listen(orvane, 100ms);
  }

  std::size_t const coveredAt = CoverLog::mark(log());
  std::size_t const printedAt = orvane.output().size();
  orvane.type(row.cover);
  ASSERT_TRUE(orvane.waitFor(row.covered)) << orvane.output();
  if (!row.timeUp.empty()) {
    // Longer than the turn's whole time.
    listen(orvane, 7s);
    EXPECT_EQ(orvane.output().find(row.timeUp, printedAt), std::string::npos) << "the clock ran under the cover";
  }
  if (!row.behind.empty()) {
    // Longer than the turn's whole time: it runs out under the view, and
    // nothing of it or of the bots after it is said there.
    listen(orvane, 7s);
    std::string const under = readFile(log()).substr(coveredAt);
    std::size_t says = 0;
    for (std::size_t at = under.find("speech: say "); at != std::string::npos; at = under.find("speech: say ", at + 1))
      ++says;
    EXPECT_EQ(says, 1u) << "the view's name alone under the view\n" << under;
  }
  std::size_t const uncoveredAt = CoverLog::mark(log());
  std::size_t const uncoverPrinted = orvane.output().size();
  orvane.type(row.uncover);
  if (!row.behind.empty()) {
    // Back in the game: the turn's end, then the game goes on.
    EXPECT_TRUE(orvane.waitFor(row.behind, 30s)) << orvane.output();
    EXPECT_TRUE(orvane.waitFor(row.behindNext, 30s)) << orvane.output();
    orvane.type("\x03");
    EXPECT_EQ(orvane.waitExit(), 0);
    return;
  }
  if (!row.timeUp.empty()) {
    EXPECT_TRUE(orvane.waitFor(row.timeUp, 30s)) << "the turn ran out\n" << orvane.output();
  }

  // The game goes on past what the cover held.
  CoverLog cover;
  for (int i = 0; i < 2400 && !cover.read(log(), coveredAt, uncoveredAt); ++i) listen(orvane, 100ms);
  EXPECT_TRUE(cover.read(log(), coveredAt, uncoveredAt)) << "every held line said after the cover, in order\n"
                                                        << readFile(log());
  // Long enough for a held block said a second time to begin.
  listen(orvane, 1500ms);
  cover.read(log(), coveredAt, uncoveredAt);
  cover.expectSaidOnce();
  if (!row.afterHeld.empty()) {
    ASSERT_TRUE(orvane.waitFor(row.afterHeld, 30s)) << orvane.output();
    std::size_t const last = orvane.output().find(row.afterHeld, uncoverPrinted);
    // (It may be held itself: then it is said where it was held.)
    for (std::string const& text : cover.held)
      EXPECT_LE(orvane.output().find(text, uncoverPrinted), last) << text << " comes before " << row.afterHeld;
  }

  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0);
}

// A game key pressed while the help over the game is said ends the help and
// is answered at once, not after the rest of the help.
TEST_P(CoveredGames, AGameKeyDuringTheHelpIsAnsweredAtOnce) {
  Row const& row = GetParam();
  if (row.name != std::string_view("BlackjackWelcomeUnderTheHelp")) GTEST_SKIP() << "played at blackjack's help";
  if (ORV_SANITIZED) GTEST_SKIP() << "played by the normal build";
  Orvane orvane(home.path());
  ASSERT_TRUE(orvane.started());
  ASSERT_NO_FATAL_FAILURE(open(orvane, row.road));
  ASSERT_TRUE(orvane.waitFor(row.moment, 60s)) << orvane.output();
  orvane.type(kShiftF1);
  ASSERT_TRUE(orvane.waitFor(said("blackjack.instructions_bet"))) << orvane.output();
  std::size_t const pressed = orvane.output().size();
  orvane.type("\x1b[1;2A");  // Shift+Up: the bet goes up
  std::string bet = phrase("blackjack.bet_value");
  bet.replace(bet.find("{n}"), 3, "20");
  ASSERT_TRUE(orvane.waitFor(bet)) << orvane.output();
  // The help's last line ("You have … chips; your bet is 10.") is never said
  // after the key's answer: cut before it began, it is only printed as the
  // key cuts it, before the answer.
  listen(orvane, 1500ms);
  std::size_t const answered = orvane.output().find(bet, pressed);
  EXPECT_EQ(orvane.output().find("; your bet is ", answered), std::string::npos) << orvane.output().substr(pressed);
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0);
}

std::vector<Row> rows() {
  std::string const pauseMenu = said("platform.resume");
  std::string const turnOfPoker = sharedStart("poker.your_turn_check", "poker.your_turn_call");
  return {
      // Side views, where the game's opening lines were dropped.
      {"PresidentOpeningUnderTheLeaderboard", kPresident, {}, said("president.draw_rules"), std::string(kLeaderboard),
       before("platform.view_leaderboard"), std::string(kGameView), ""},
      {"ArcheryIntroductionUnderTheLeaderboard", kArchery, {}, said("archery.welcome"), std::string(kLeaderboard),
       before("platform.view_leaderboard"), std::string(kGameView), "", true},
      {"BlackjackDealUnderTheLeaderboard", kBlackjack, {{before("blackjack.online_round"), std::string(kEnter)}}, before("blackjack.dealer_shows"),
       std::string(kLeaderboard), before("platform.view_leaderboard"), std::string(kGameView), ""},
      // The help asked for in the view is the view's: back in the game it
      // is not said again.
      {"BlackjackWelcomeUnderTheHelpOfASideView", kBlackjack, {}, before("blackjack.welcome"),
       std::string(kLeaderboard) + std::string(kShiftF1), said("platform.side_view_help_terminal"),
       std::string(kGameView), ""},
      {"BlackjackResultUnderTheLeaveQuestion", kBlackjack,
       {{before("blackjack.online_round"), std::string(kEnter)}, {phrase("blackjack.your_turn"), std::string(kEnter)}},
       before("blackjack.dealer_reveals"), "q", said("platform.no"), std::string(kEnter), ""},
      // Answers given in a view are the view's: back in the game they are
      // not said again.
      {"BlackjackWelcomeUnderAMixerKeyOfASideView", kBlackjack, {}, before("blackjack.welcome"),
       std::string(kLeaderboard) + std::string(kF6), " %", std::string(kGameView), ""},
      // Hensprint's introduction keeps its place under every cover, the
      // host's own typed line included.
      {"HensprintIntroductionUnderThePauseMenu", kHensprint, {}, phrase("hen_sprint.intro_1"), std::string(kEscape),
       pauseMenu, std::string(kEnter), ""},
      {"HensprintIntroductionUnderTheKeyList", kHensprint, {}, phrase("hen_sprint.intro_1"), std::string(kKeyList),
       said("platform.shortcuts"), std::string(kEscape), ""},
      {"HensprintIntroductionUnderTheLeaveQuestion", kHensprint, {}, phrase("hen_sprint.intro_1"), "q",
       said("platform.no"), std::string(kEnter), ""},
      {"HensprintIntroductionUnderTheStationPrompt", kHensprint, {}, phrase("hen_sprint.intro_1"), "\x1bp",
       phrase("platform.stream_address") + ": ", std::string(kEscape), ""},
      // The settings' typed menu cuts the round's line being said: it is
      // said again once the menu is closed.
      {"BlackjackRoundUnderTheSettings", kBlackjack, {}, before("blackjack.online_round"), "\x1b,",
       before("platform.settings_choose"), std::string(kEscape), ""},
      // The stop questions and the help at a turn.
      {"HangmanWordUnderTheStopQuestion", kHangman, {}, before("hangman.word_start"), "x", said("hangman.ask_stop"),
       std::string(kEnter), "", true},
      // The question after the deal waits for the cards the pause held.
      {"BlackjackInsuranceAfterThePauseMenu", kBlackjackAceUp, {{before("blackjack.online_round"), std::string(kEnter)}},
       phrase("blackjack.rank_7") + " of ", std::string(kEscape), pauseMenu, std::string(kEnter), "", false,
       before("blackjack.ask_insurance")},
      // At the welcome.
      {"BlackjackWelcomeUnderTheHelp", kBlackjack, {}, before("blackjack.welcome"), std::string(kShiftF1),
       said("blackjack.instructions_bet"), "", ""},
      // The game view's key in the game view says where the player is over
      // the game, whose lines go on after it, the round's first among them.
      {"BlackjackWelcomeUnderTheGameViewKey", kBlackjack, {}, before("blackjack.welcome"), std::string(kGameView),
       said("platform.view_game"), "", "", false, before("blackjack.online_round")},
      // The game's end: four wrong words hang a game of one word that allows
      // four errors, whatever word is drawn.
      {"HangmanEndUnderThePauseMenu",
       Road{3, "platform.category_puzzle", 0, "hangman.name", false, true, R"({"options": {"words": 1, "errors": 4}})"},
       [] {
         std::string const guess = "\x1b[13;5u";  // Ctrl+Enter
         std::string wrong = phrase("hangman.guess_wrong");
         wrong.replace(wrong.find("{word}"), 6, "qqqq");
         std::vector<std::pair<std::string, std::string>> steps{{before("hangman.word_start"), guess}};
         for (int i = 0; i < 4; ++i) {
           if (i > 0) steps.emplace_back(wrong, guess);
           steps.emplace_back(phrase("hangman.word_field") + ": ", "qqqq\r");
         }
         return steps;
       }(),
       before("hangman.game_end"), std::string(kEscape), pauseMenu, std::string(kEnter), ""},
      // A clock that must stand still.
      {"PokerTurnClockUnderTheStopQuestion", kPokerClock, {}, turnOfPoker, "x", said("poker.ask_stop"),
       std::string(kEnter), sharedStart("poker.time_up_check", "poker.time_up_fold"), true},
      {"PresidentBotsBehindTheLeaderboard", kPresidentClock, {},
       sharedStart("president.your_turn_beat", "president.your_turn_open"), std::string(kLeaderboard),
       before("platform.view_leaderboard"), std::string(kGameView), "", false, "",
       sharedStart("president.time_up_pass", "president.time_up_play"), phrase("president.t_turn").substr(6)},
      {"PresidentTurnClockUnderThePauseMenu", kPresidentClock, {},
       sharedStart("president.your_turn_beat", "president.your_turn_open"), std::string(kEscape), pauseMenu,
       std::string(kEnter), sharedStart("president.time_up_pass", "president.time_up_play")},
  };
}

INSTANTIATE_TEST_SUITE_P(Rows, CoveredGames, testing::ValuesIn(rows()),
                         [](testing::TestParamInfo<Row> const& info) { return std::string(info.param.name); });

// A key at a moment of a game, then what is heard until a last line: keys
// that cover a result just decided, a help over an introduction or under a
// turn's clock.
struct Step {
  std::string ready;  // waited for first (empty: none)
  Clock::duration after;
  std::string keys;
};

struct Moment {
  char const* name;
  Road road;
  std::string moment;
  std::vector<Step> steps;
  // What was printed from the first step on, once `done` holds for it.
  std::function<bool(std::string const& heard)> done;
  std::function<void(std::string const& heard)> check;
};

void PrintTo(Moment const& m, std::ostream* out) { *out << m.name; }

using GameMoments = GameHome<Moment>;

std::size_t timesIn(std::string const& heard, std::string const& text) {
  std::size_t n = 0;
  for (auto at = heard.find(text); at != std::string::npos; at = heard.find(text, at + text.size())) ++n;
  return n;
}

// The moments are slow (a long help, a clock): played by the normal build.
TEST_P(GameMoments, WhatIsHeardAfterTheKeys) {
  Moment const& m = GetParam();
  if (ORV_SANITIZED) GTEST_SKIP() << "played by the normal build";
  Orvane orvane(home.path());
  ASSERT_TRUE(orvane.started());
  ASSERT_NO_FATAL_FAILURE(open(orvane, m.road));
  ASSERT_TRUE(orvane.waitFor(m.moment, 60s)) << orvane.output();
  std::size_t const from = orvane.output().size();
  for (Step const& step : m.steps) {
    if (!step.ready.empty()) {
      ASSERT_TRUE(orvane.waitFor(step.ready, 60s)) << orvane.output().substr(from);
    }
    if (step.after > Clock::duration::zero()) std::this_thread::sleep_for(step.after);
    orvane.type(step.keys);
  }
  for (int i = 0; i < 3000 && !m.done(orvane.output().substr(from)); ++i) listen(orvane, 100ms);
  std::string const heard = orvane.output().substr(from);
  ASSERT_TRUE(m.done(heard)) << heard;
  // Long enough for a line said twice to come again.
  listen(orvane, 1500ms);
  m.check(orvane.output().substr(from));
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0);
}

std::vector<Moment> moments() {
  std::string const arrow2 = before("archery.online_your_arrow") + "2";
  std::string const resume = said("platform.resume");
  std::string const help = before("poker.instructions");
  std::string const warning = said("platform.time_left_10");
  std::string const lessonsEnd = said("hen_sprint.tour_end");
  std::string const go = said("hen_sprint.run");
  return {
      // Space draws, Space shoots, and Escape comes 150 ms after the shot
      // (a terminal passes them together): the arrow is said once the
      // player is back, before the next.
      {"ArcheryArrowShotThenThePauseMenu",
       kArchery,
       before("archery.online_your_arrow") + "1",
       {{"", 0ms, " "}, {"", 1500ms, " "}, {"", 150ms, std::string(kEscape)}, {resume, 0ms, std::string(kEnter)}},
       [arrow2](std::string const& heard) { return heard.find(arrow2) != std::string::npos; },
       [arrow2, resume](std::string const& heard) {
         std::size_t const back = heard.find(resume);
         std::size_t const next = heard.find(arrow2);
         ASSERT_NE(back, std::string::npos) << heard;
         std::string const between = heard.substr(back, next - back);
         // A hit of the player's rings the bell (its vibration) just before
         // its points.
         bool const result =
             std::regex_search(between, std::regex("(^|\n)\a?[0-9]+ points?\\.\r")) ||
             std::any_of(std::begin(kArrowResults), std::end(kArrowResults),
                         [&](char const* key) { return between.find(said(key)) != std::string::npos; });
         EXPECT_TRUE(result) << "the arrow's result after Resume, before the next arrow\n" << heard;
       }},
      // The clock's warning cuts the help; Shift+F1 says it again.
      {"PokerClockWarningCutsTheHelp",
       Road{2, "platform.category_casino", 1, "poker.name", false, true,
            R"({"bots": 1, "options": {"think_seconds": 15}})"},
       sharedStart("poker.your_turn_check", "poker.your_turn_call"),
       {{"", 0ms, std::string(kShiftF1)}, {warning, 0ms, std::string(kShiftF1)}},
       [help, warning](std::string const& heard) {
         auto const at = heard.find(warning);
         return at != std::string::npos && heard.find(help, at) != std::string::npos;
       },
       [help, warning](std::string const& heard) {
         std::size_t const first = heard.find(help);
         std::size_t const cut = heard.find(warning);
         EXPECT_LT(first, cut) << heard;
         EXPECT_EQ(timesIn(heard, help), 2u) << "the help, then again after the warning\n" << heard;
       }},
      // A first run: the help asked for during the introduction says the
      // lessons once, and the introduction does not go on repeating them.
      // (What the key cut of the introduction before it was said is printed
      // as it is cut, before the help's first line.)
      {"HensprintHelpDuringTheIntroduction",
       Road{0, "platform.category_skill", 1, "hen_sprint.name", false, false, "{}"},
       before("hen_sprint.instructions"),
       {{"", 0ms, std::string(kShiftF1)}},
       [go](std::string const& heard) { return heard.find(go) != std::string::npos; },
       [lessonsEnd, go](std::string const& heard) {
         std::size_t const help = heard.find(before("hen_sprint.instructions"));
         ASSERT_NE(help, std::string::npos) << heard;
         std::string const fromHelp = heard.substr(help);
         EXPECT_EQ(timesIn(fromHelp, lessonsEnd), 1u) << heard;
         EXPECT_EQ(timesIn(fromHelp, said("hen_sprint.instructions_coins")), 1u) << heard;
         EXPECT_LT(fromHelp.find(lessonsEnd), fromHelp.find(go)) << heard;
       }},
  };
}

INSTANTIATE_TEST_SUITE_P(Moments, GameMoments, testing::ValuesIn(moments()),
                         [](testing::TestParamInfo<Moment> const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv::test
