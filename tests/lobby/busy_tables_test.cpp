// Paced tables on a busy server, end to end: President and poker at the
// scripted server over a real WebSocket while twenty other players come to
// the casino and leave it every 0.2 to 0.8 s. The reader paces itself by
// the core's estimate, as the desktop's does, so the crowd's lines take the
// time they would. Every turn the server gives is told and the key that
// answers it taken; the game is never silent for long while the crowd
// talks; two persons at one President table are each told their turn.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/orv.h"
#include "frame/context.h"
#include "frame/screen.h"
#include "games/poker/online.h"
#include "games/president/online.h"
#include "net/online_client.h"
#include "speech/speech.h"
#include "support/server/crowd.h"
#include "support/server/game_server.h"
#include "support/server/poker_dealer.h"
#include "support/server/president_dealer.h"
#include "support/server/server_link.h"
#include "support/server/table_seat.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;

// The longest the game may be silent while the crowd talks, in core time.
constexpr double kLongestSilence = 30;
// Turns played at each table: enough to meet the crowd's news many times.
constexpr int kTurns = 3;

// One player at a table: answers each turn told with `key`, and keeps the
// longest stretch of core time in which nothing of the game's own began.
class Player {
 public:
  Player(TableSeat& seat, std::vector<std::string> turnOpenings, int key)
      : seat(seat), openings(std::move(turnOpenings)), key(key) {}

  // Follows the game's own lines from now on.
  void watch() {
    Speech::Owner const game = seat.screen->voice(seat.context()).owner();
    seat.context().speech->watch = [this, game](Speech::Fate fate, Speech::Item const& item) {
      if (fate == Speech::Fate::Begun && item.owner == game && !item.ofOthers()) lastLine = now;
    };
  }
  void stop() { seat.context().speech->watch = nullptr; }

  // A frame of core time; a turn told since the last move is answered.
  void frame() {
    now += 0.002;
    longest = std::max(longest, now - lastLine);
    if (!told()) return;
    from = seat.spokenSoFar();
    seat.host.press(key);
    ++turns;
  }

  bool told() const {
    return std::any_of(openings.begin(), openings.end(), [this](std::string const& o) { return seat.saidSince(from, o); });
  }

  TableSeat& seat;
  std::vector<std::string> openings;
  int key;
  std::size_t from = 0;
  int turns = 0;
  double now = 0;
  double lastLine = 0;
  double longest = 0;
};

class BusyTables : public ::testing::Test {
 protected:
  // Sits Ann down at `game` and lets the crowd come until its news fills
  // the bound of others' lines.
  void sit(char const* game, TableSeat::Maker maker) {
    host.start();
    ASSERT_TRUE(seat.until([&] { return host.display().title == seat.phrase("platform.main_menu"); }, 60s));
    ASSERT_TRUE(seat.sitDown("Ann", game, maker));
    crowd = std::make_unique<Crowd>(server, Crowd::Options{});
    ASSERT_TRUE(seat.until([&] { return crowd->came() > 5; }, 60s));
  }

  // Plays kTurns turns, or till the game's screen goes.
  void play(Player& ann, char const* act) {
    ann.watch();
    while (ann.turns < kTurns && seat.screenShown()) {
      int const before = ann.turns;
      ASSERT_TRUE(server.waitFor([&] { return ann.turns > before || !seat.screenShown(); }, 120s, [&] {
        seat.pump();
        ann.frame();
      })) << "turn " << before + 1 << " never told; the longest silence of the game " << ann.longest << " s";
      // The move reaches the server before the next turn is awaited.
      ASSERT_TRUE(seat.until([&] { return server.received(act).size() >= static_cast<std::size_t>(ann.turns); }));
    }
    ann.stop();
    EXPECT_GE(ann.turns, 1);
    EXPECT_LE(ann.longest, kLongestSilence) << "the game was silent that long while the crowd talked";
    EXPECT_EQ(server.received(act).size(), static_cast<std::size_t>(ann.turns)) << "every turn told was played";
    auto const said = host.textsOf("speak");
    EXPECT_EQ(std::count(said.begin(), said.end(), seat.phrase(notYourTurn)), 0) << "a key refused on the turn";
  }

  GameServer server;
  TestHost host;
  ServerLink link{host, server};
  TableSeat seat{host, server};
  std::unique_ptr<Crowd> crowd;
  char const* notYourTurn = "";

  // A skip in SetUp keeps the test's body from running, as one in a helper
  // it calls would not.
  void SetUp() override {
    if (ORV_SANITIZED) GTEST_SKIP() << "a minute of real time each: the release build plays them";
  }
  void TearDown() override { crowd.reset(); }
};

TEST_F(BusyTables, PresidentWithThreeBotsTellsAndTakesEveryTurn) {
  server.playGame("president",
                  [] { return std::make_shared<PresidentDealer>(PresidentDealer::Options{.seats = 4, .rounds = 3}); });
  ASSERT_NO_FATAL_FAILURE(sit("president", makePresidentOnline));
  notYourTurn = "president.not_your_turn";
  Player ann(seat, {seat.opening("president.your_turn_open"), seat.opening("president.your_turn_beat")},
             ORV_ACTION_PRESIDENT_LAY);
  play(ann, "president_act");
}

TEST_F(BusyTables, PokerTellsAndTakesEveryTurn) {
  server.playGame("poker", [] { return std::make_shared<PokerDealer>(poker::Settings{}, 3, 9); });
  ASSERT_NO_FATAL_FAILURE(sit("poker", makePokerOnline));
  notYourTurn = "poker.not_your_turn";
  Player ann(seat, {seat.opening("poker.your_turn_check"), seat.opening("poker.your_turn_call")},
             ORV_ACTION_POKER_CHECK_CALL);
  play(ann, "poker_act");
}

// Two persons at one table on a busy server: each is told their own turn
// and plays it.
TEST(BusyTablesTwoPersons, EachIsToldTheirTurn) {
  if (ORV_SANITIZED) GTEST_SKIP() << "a minute of real time: the release build plays it";
  GameServer server;
  server.playGame("president",
                  [] { return std::make_shared<PresidentDealer>(PresidentDealer::Options{.seats = 4, .rounds = 3}); });
  TestHost ann;
  TestHost bob;
  ServerLink linkA(ann, server);
  ServerLink linkB(bob, server);
  ann.start();
  bob.start();
  TableSeat a(ann, server);
  TableSeat b(bob, server);
  std::vector<std::string> const openings{a.opening("president.your_turn_open"),
                                          a.opening("president.your_turn_beat")};
  Player players[] = {{a, openings, ORV_ACTION_PRESIDENT_LAY}, {b, openings, ORV_ACTION_PRESIDENT_LAY}};
  bool playing = false;
  auto both = [&](std::function<bool()> const& done) {
    return server.waitFor(done, 120s, [&] {
      a.pump();
      bob.tick(0.002);
      if (!playing) return;
      for (Player& p : players) p.frame();
    });
  };
  ASSERT_TRUE(signInBoth(a, b, both));
  Crowd crowd(server, Crowd::Options{});
  ASSERT_TRUE(both([&] { return crowd.came() > 5; }));
  ASSERT_TRUE(startTogether(a, b, "president", makePresidentOnline, both));
  for (Player& p : players) p.watch();
  playing = true;
  auto const going = [&] { return a.screenShown() || b.screenShown(); };
  while (going() && (players[0].turns < kTurns || players[1].turns < kTurns)) {
    int const before = players[0].turns + players[1].turns;
    ASSERT_TRUE(both([&] { return !going() || players[0].turns + players[1].turns > before; }))
        << "a turn nobody was told; turns " << players[0].turns << " and " << players[1].turns;
  }
  for (Player& p : players) p.stop();
  EXPECT_GT(players[0].turns, 0);
  EXPECT_GT(players[1].turns, 0);
  ASSERT_TRUE(both([&] {
    return server.received("president_act").size() >= static_cast<std::size_t>(players[0].turns + players[1].turns);
  }));
  EXPECT_EQ(server.received("president_act").size(), static_cast<std::size_t>(players[0].turns + players[1].turns))
      << "every turn told was played, none refused";
}

}  // namespace
}  // namespace orv::test
