// Back from a side view at an online table that said more than the bound
// of held lines keeps: the older lines are left to the history with one
// count, and the game says what is still true of it (the last result,
// said as past, then whose turn, the player's hand, what is asked of them)
// in place of old news. Each game is played at the scripted server over a real WebSocket up
// to the player's turn, and past a result where one can be had first; the
// table's narration under the view is stood in for by lines queued on its
// voice.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "api/api_instance.h"
#include "api/orv.h"
#include "frame/context.h"
#include "frame/screen.h"
#include "games/archery/online.h"
#include "games/blackjack/online.h"
#include "games/hangman/online.h"
#include "games/poker/online.h"
#include "games/president/online.h"
#include "speech/speech.h"
#include "support/server/archery_script.h"
#include "support/server/blackjack_script.h"
#include "support/server/game_server.h"
#include "support/server/hangman_host.h"
#include "support/server/poker_dealer.h"
#include "support/server/president_dealer.h"
#include "support/server/server_link.h"
#include "support/server/table_seat.h"
#include "support/test_host.h"

namespace orv::test {
namespace still_true {

using Strings = std::vector<std::string>;

// A key pressed when a line with the opening of one of the phrases is heard:
// held a moment (a bow drawn and released) or answering the form it opens.
struct Move {
  Strings heard;
  int action;
  bool held = false;
  char const* form = nullptr;
};

struct Row {
  char const* game;
  TableSeat::Maker maker;
  int bots;
  std::function<std::shared_ptr<TableGame>()> dealer;
  // Played before the side view: the last one's line is the player's turn,
  // which is not pressed.
  std::vector<Move> moves;
  // The lines said back from the view after the count, as phrase keys;
  // a line matches any of its keys. "*" before a key: anything before it.
  std::vector<Strings> truth;
  // Back from a view with nothing said meanwhile: the game's name, then
  // whose turn it is (one of these keys); empty, not asked.
  Strings turn = {};
};

// A phrase as a pattern: its placeholders match anything.
std::string pattern(TestHost const& host, std::string key) {
  bool const anyStart = key.starts_with('*');
  if (anyStart) key.erase(0, 1);
  std::string const text = host.phrase(key.c_str());
  std::string out = anyStart ? ".*" : "";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      i = text.find('}', i);
      out += ".*";
      continue;
    }
    if (std::string("\\^$.|?*+()[]{}").find(text[i]) != std::string::npos) out += '\\';
    out += text[i];
  }
  return out;
}

void backFromTheView(Row const& row) {
  SCOPED_TRACE(row.game);
  GameServer server;
  server.playGame(row.game, row.dealer);
  TestHost host({.speech = SpeechMode::AtOnce});
  ServerLink link(host, server);
  host.start();
  TableSeat seat(host, server);
  ASSERT_TRUE(seat.sitDown("Ann", row.game, row.maker, row.bots));
  std::size_t from = 0;
  for (std::size_t m = 0; m < row.moves.size(); ++m) {
    Move const& move = row.moves[m];
    // The turn may close a longer line ("16. Your turn.").
    auto const heard = [&] {
      Strings const all = host.textsOf("speak");
      for (auto line = all.begin() + static_cast<long>(std::min(from, all.size())); line != all.end(); ++line)
        for (std::string const& key : move.heard)
          if (line->find(seat.opening(key.c_str())) != std::string::npos) return true;
      return false;
    };
    ASSERT_TRUE(seat.until(heard)) << "never heard " << move.heard.front() << "; said: " << ::testing::PrintToString(host.textsOf("speak"));
    if (m + 1 == row.moves.size()) break;
    from = seat.spokenSoFar();
    if (move.held) {
      host.down(move.action);
      host.tick(0.05, 30);
      host.up(move.action);
    } else {
      host.press(move.action);
    }
    if (move.form) {
      char const* texts[] = {move.form};
      int numbers[] = {0};
      orv_form_done(host.handle(), host.callsOf("show_form").back().token, 1, texts, numbers);
    }
  }
  Context& ctx = seat.context();
  ASSERT_TRUE(seat.until([&] { return ctx.speech->idle(); }));

  orv_view_entered(host.handle(), 2);
  Speech::Voice const table = seat.screen->voice(ctx);
  for (int n = 0; n < 100; ++n) table.say("Old news " + std::to_string(n) + ".");
  for (int i = 0; i < 5; ++i) seat.pump();
  std::size_t const back = seat.spokenSoFar();
  orv_view_entered(host.handle(), 1);
  ASSERT_TRUE(seat.until([&] { return ctx.speech->idle(); }));

  Strings const all = host.textsOf("speak");
  Strings const said(all.begin() + static_cast<long>(back), all.end());
  std::regex const count(pattern(host, "platform.held_in_history"));
  auto at = std::find_if(said.begin(), said.end(), [&](std::string const& s) { return std::regex_match(s, count); });
  ASSERT_NE(at, said.end()) << "no count of the lines left to the history";
  EXPECT_GE(std::stoi(*at), 100) << *at;
  for (Strings const& keys : row.truth) {
    ++at;
    ASSERT_NE(at, said.end()) << "nothing said for " << keys.front();
    bool const matches = std::any_of(keys.begin(), keys.end(), [&](std::string const& key) {
      return std::regex_match(*at, std::regex(pattern(host, key)));
    });
    EXPECT_TRUE(matches) << "\"" << *at << "\" is not " << keys.front();
  }
  for (std::string const& line : said) EXPECT_FALSE(line.starts_with("Old news")) << line;
  if (row.turn.empty()) return;

  orv_view_entered(host.handle(), 2);
  for (int i = 0; i < 5; ++i) seat.pump();
  std::size_t const quiet = seat.spokenSoFar();
  orv_view_entered(host.handle(), 1);
  ASSERT_TRUE(seat.until([&] { return ctx.speech->idle(); }));
  Strings const now = host.textsOf("speak");
  Strings const where(now.begin() + static_cast<long>(quiet), now.end());
  EXPECT_TRUE(std::any_of(where.begin(), where.end(), [&](std::string const& line) {
    return std::any_of(row.turn.begin(), row.turn.end(),
                       [&](std::string const& key) { return std::regex_match(line, std::regex(pattern(host, key))); });
  })) << "whose turn is not said back in the game: " << ::testing::PrintToString(where);
}

TEST(StillTrue, BackFromASideViewEachGameSaysWhereItStands) {
  Strings const shot{"*archery.shot_points", "*archery.ten_1", "*archery.ten_2", "*archery.ten_3", "*archery.ten_4",
                     "*archery.miss_1", "*archery.miss_2", "*archery.miss_3", "*archery.online_points",
                     "*archery.online_miss"};
  std::vector<Row> const rows{
      {"blackjack",
       makeBlackjackOnline,
       0,
       [] { return std::make_shared<BlackjackScript>(BlackjackScript::oneHand("Ann")); },
       {{{"blackjack.online_round"}, ORV_ACTION_ACTIVATE}, {{"blackjack.your_turn"}, 0}},
       {{"blackjack.t_your_turn"}, {"blackjack.your_hand"}, {"blackjack.balance_bet"}}},
      // The hand played out (a hit to twenty, a stand) and won: the next
      // round's bets are open, and the win is the last result.
      {"blackjack",
       makeBlackjackOnline,
       0,
       [] { return std::make_shared<BlackjackScript>(BlackjackScript::oneHand("Ann")); },
       {{{"blackjack.online_round"}, ORV_ACTION_ACTIVATE},
        {{"blackjack.your_turn"}, ORV_ACTION_SELECT},
        {{"blackjack.you_draw"}, ORV_ACTION_ACTIVATE},
        {{"blackjack.online_round"}, 0}},
       {{"*blackjack.win"}, {"blackjack.online_betting"}, {"blackjack.balance_bet"}},
       // The bet waiting is the player's move.
       {"blackjack.online_round"}},
      // A fold gives the first pot to the bot; the next hand's turn follows.
      {"poker",
       makePokerOnline,
       1,
       [] { return std::make_shared<PokerDealer>(poker::Settings{}, 1); },
       {{{"poker.your_turn_check", "poker.your_turn_call"}, ORV_ACTION_POKER_FOLD},
        {{"poker.ask_fold"}, ORV_ACTION_UP},
        {{"platform.yes"}, ORV_ACTION_ACTIVATE},
        {{"poker.your_turn_check", "poker.your_turn_call"}, 0}},
       {{"*poker.win", "*poker.you_win", "*poker.pot_win", "*poker.you_pot_win"},
        {"poker.t_your_turn"},
        {"poker.your_hand"},
        {"poker.to_call", "poker.nothing_to_call"},
        {"poker.your_stack"}},
       {"*poker.t_your_turn"}},
      // The player lays at each turn until a trick is taken.
      {"president",
       makePresidentOnline,
       2,
       [] { return std::make_shared<PresidentDealer>(PresidentDealer::Options{.seats = 3, .rounds = 1, .seed = 1}); },
       {{{"president.your_turn_open", "president.your_turn_beat"}, ORV_ACTION_PRESIDENT_LAY},
        {{"president.you_win_trick", "president.wins_trick"}, 0}},
       {{"*president.you_win_trick", "*president.wins_trick"},
        {"president.t_your_turn", "president.t_turn", "president.t_between"},
        {"president.table_empty", "president.table_by"},
        {"president.your_hand"}},
       {"*president.t_your_turn", "*president.t_turn", "*president.t_between"}},
      {"hangman",
       makeHangmanOnline,
       0,
       [] {
         HangmanHost::Options options;
         options.settings.words = 1;
         options.words = {"lune"};
         return std::make_shared<HangmanHost>(options);
       },
       {{{"hangman.t_your_turn"}, ORV_ACTION_HANGMAN_LETTER, false, "e"}, {{"hangman.t_your_turn"}, 0}},
       {{"*hangman.good"}, {"hangman.t_your_turn"}, {"*hangman.errors_left"}},
       {"*hangman.t_your_turn"}},
      {"archery",
       makeArcheryOnline,
       1,
       [] { return std::make_shared<ArcheryScript>(ArcheryScript::Options{.points = {10, 8, 6}, .requirement = 15}); },
       {{{"archery.online_your_arrow"}, 7, true}, {{"archery.online_your_arrow", "archery.online_turn_arrow"}, 0}},
       {shot, {"archery.online_your_arrow", "archery.online_turn_arrow"}}},
  };
  for (Row const& row : rows) backFromTheView(row);
}

}  // namespace still_true
}  // namespace orv::test
