// A game's opening on a busy server, end to end: the host presses Enter on
// the table menu's start line while the casino's comings and goings and a
// chat line wait to be said. The key is owed its answer, the game's
// opening, so the first line begun after it is the game's own, and what of
// others waited comes after the game's first lines, never ahead of them.
// President, poker, hangman and blackjack at the scripted server over a real
// WebSocket.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "api/orv.h"
#include "frame/context.h"
#include "frame/screen.h"
#include "lobby/table_menu.h"
#include "speech/speech.h"
#include "support/server/blackjack_script.h"
#include "support/server/crowd.h"
#include "support/server/game_server.h"
#include "support/server/hangman_host.h"
#include "support/server/poker_dealer.h"
#include "support/server/president_dealer.h"
#include "support/server/server_link.h"
#include "support/server/server_player.h"
#include "support/server/table_seat.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;

// A line begun, as the queue told it.
struct BegunLine {
  std::string text;
  Speech::Owner owner;
  bool others;
  bool words;
};

struct OpeningGame {
  char const* name;
  std::function<std::shared_ptr<TableGame>()> dealer;
  // The game's first lines, said one after the other (President: the
  // start, the draw's rule, the player's card; poker: the tournament, the
  // blinds, the first hand; hangman: the start, the word, the turn;
  // blackjack: the welcome and the round's bets).
  std::size_t lines = 3;
};

void PrintTo(OpeningGame const& game, std::ostream* os) { *os << game.name; }

class GameOpening : public ::testing::TestWithParam<OpeningGame> {
 protected:
  GameServer server;
  TestHost host;
  ServerLink link{host, server};
  TableSeat seat{host, server};

  Context& ctx() const { return seat.context(); }
  // Others' news and a chat line wait in the queue, not yet begun.
  bool othersWait() const {
    auto const& queued = ctx().speech->queued();
    return std::any_of(queued.begin(), queued.end(), [](Speech::Item const& i) { return i.news(); }) &&
           std::any_of(queued.begin(), queued.end(), [](Speech::Item const& i) { return i.theirs(); });
  }
};

TEST_P(GameOpening, TheGameSpeaksFirstAfterTheStartKey) {
  OpeningGame const& game = GetParam();
  server.playGame(game.name, game.dealer);
  host.start();
  // The welcome is said in core time alone: nothing is online yet.
  ASSERT_TRUE(host.tickUntil([&] { return host.display().title == seat.phrase("platform.main_menu"); }, 120));
  ASSERT_TRUE(seat.hostTable("Ann", game.name));
  server.addAccount("Bob", "secret");
  ServerPlayer bob(server);
  ASSERT_TRUE(bob.signIn("Bob", "secret"));
  Crowd crowd(server, Crowd::Options{});
  // The lobby pushes the table menu once the table is the player's.
  ctx().push(makeTableMenu(ctx(), ctx().screens.back().get()));
  Screen* const menu = ctx().screens.back().get();
  ASSERT_TRUE(seat.until([&] { return crowd.came() > 3; }, 60s));
  bob.send({{"t", "say"}, {"text", "good evening all"}});
  ASSERT_TRUE(seat.until([&] { return othersWait(); }, 60s)) << "the crowd's news and the chat line never waited";
  ASSERT_EQ(host.display().selected, 0);
  ASSERT_EQ(host.display().lines.at(0), seat.phrase("platform.table_start"));

  std::vector<BegunLine> begun;
  ctx().speech->watch = [&begun](Speech::Fate fate, Speech::Item const& item) {
    if (fate == Speech::Fate::Begun) begun.push_back({item.text, item.owner, item.ofOthers(), item.theirs()});
  };
  host.press(ORV_ACTION_ACTIVATE);
  ASSERT_TRUE(seat.until([&] { return ctx().screens.back().get() != menu && !begun.empty(); }, 30s))
      << "the game never opened";
  seat.screen = ctx().screens.back().get();
  Speech::Owner const table = seat.screen->voice(ctx()).owner();
  auto const opened = [&] {
    return begun.size() >= game.lines ||
           std::any_of(begun.begin(), begun.end(), [](BegunLine const& b) { return b.others; });
  };
  ASSERT_TRUE(seat.until(opened, 60s)) << "the game's opening was never said";
  ctx().speech->watch = nullptr;

  std::string heard;
  for (BegunLine const& b : begun) heard += "\n  " + std::string(b.owner == table ? "game: " : "other: ") + b.text;
  ASSERT_GE(begun.size(), game.lines) << "others' news came into the opening:" << heard;
  for (std::size_t i = 0; i < game.lines; ++i)
    EXPECT_TRUE(begun[i].owner == table && !begun[i].others) << "line " << i + 1 << " is not the game's:" << heard;
}

INSTANTIATE_TEST_SUITE_P(
    BusyServer, GameOpening,
    ::testing::Values(
        OpeningGame{"president",
             [] { return std::make_shared<PresidentDealer>(PresidentDealer::Options{.seats = 4, .rounds = 3}); }},
        OpeningGame{"poker", [] { return std::make_shared<PokerDealer>(poker::Settings{}, 3, 9); }},
        OpeningGame{"hangman",
                    [] {
                      HangmanHost::Options options;
                      options.words = {"lune"};
                      return std::make_shared<HangmanHost>(options);
                    }},
        OpeningGame{"blackjack", [] { return std::make_shared<BlackjackScript>(BlackjackScript::oneHand("Ann")); },
                    2}),
    [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv::test
