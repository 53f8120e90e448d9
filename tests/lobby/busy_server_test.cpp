// A blackjack table on a busy server, end to end: Ann plays one hand at the
// scripted server over a real WebSocket while twenty other players come to
// the casino and leave it every 0.2 to 0.8 s. The reader paces itself by
// the core's estimate, as the desktop's does, so the crowd's lines take the
// time they would. Her bet and her hit are answered within a frame of the
// server's reply, whatever of the crowd is said or waits.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/api_instance.h"
#include "api/orv.h"
#include "frame/context.h"
#include "games/blackjack/online.h"
#include "net/online_client.h"
#include "speech/speech.h"
#include "support/server/blackjack_script.h"
#include "support/server/crowd.h"
#include "support/server/game_server.h"
#include "support/server/server_link.h"
#include "support/server/table_seat.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;

class BusyServer : public ::testing::Test {
 protected:
  void SetUp() override {
    server.playGame("blackjack", [] { return std::make_shared<BlackjackScript>(BlackjackScript::oneHand("Ann")); });
    host.start();
    ASSERT_TRUE(seat.until([&] { return host.display().title == seat.phrase("platform.main_menu"); }, 60s));
    ASSERT_TRUE(seat.sitDown("Ann", "blackjack", makeBlackjackOnline));
    crowd = std::make_unique<Crowd>(server, Crowd::Options{});
  }
  void TearDown() override { crowd.reset(); }

  Speech& speech() const { return *seat.context().speech; }

  // Presses `key` and follows the first text containing `start` that the
  // game queues after it (the server's reply taken): empty when, a frame
  // after, the answer is under way (its text begun, or an item of the game
  // before it, a card's sound or a pause, with no other player's line
  // nor note ahead of the text); else what stood in its way.
  std::optional<std::string> unanswered(int key, std::string const& start) {
    Speech::Owner const game = seat.screen->voice(seat.context()).owner();
    int frame = 0;
    std::optional<int> queuedAt;
    bool begun = false;
    speech().watch = [&](Speech::Fate fate, Speech::Item const& item) {
      if (item.text.find(start) == std::string::npos) return;
      if (fate == Speech::Fate::Queued && !queuedAt) queuedAt = frame;
      if (fate == Speech::Fate::Begun) begun = true;
    };
    host.press(key);
    seat.until([&] {
      ++frame;
      return queuedAt && frame > *queuedAt + 1;
    });
    speech().watch = nullptr;
    if (!queuedAt) return "the reply never came";
    if (begun) return std::nullopt;
    Speech::Item const& now = speech().beingSaid();
    if (now.owner != game || now.ofOthers()) return "being said: \"" + now.text + "\"";
    for (Speech::Item const& item : speech().queued()) {
      if (item.text.find(start) != std::string::npos) return std::nullopt;
      if (item.ofOthers()) return "waiting ahead: \"" + item.text + "\"";
    }
    return "the answer is gone";
  }

  GameServer server;
  TestHost host;
  ServerLink link{host, server};
  TableSeat seat{host, server};
  std::unique_ptr<Crowd> crowd;
};

TEST_F(BusyServer, TheBetAndTheHitAreAnsweredWithinAFrameOfTheirReply) {
  // Till the comings and goings have filled the bound of others' lines: the
  // crowd comes at its own pace, one every 0.2 to 2.5 s.
  ASSERT_TRUE(seat.until([&] { return crowd->came() > 5; }, 60s));
  EXPECT_EQ(unanswered(ORV_ACTION_ACTIVATE, seat.opening("blackjack.online_you_bet")), std::nullopt);
  // The hand is dealt; Ann's turn comes, and the hit is answered.
  std::string const turn = seat.phrase("blackjack.your_turn");
  ASSERT_TRUE(seat.until(
      [&] {
        auto const said = host.textsOf("speak");
        return std::any_of(said.begin(), said.end(), [&](std::string const& t) { return t.ends_with(turn); });
      },
      30s));
  EXPECT_EQ(unanswered(ORV_ACTION_SELECT, "4 of"), std::nullopt);
}

// Leaving the casino ends its news: nothing of others waiting is said on
// the page the player comes to, and no count of it follows every key.
TEST_F(BusyServer, OthersNewsEndsWithTheSession) {
  ASSERT_TRUE(seat.until([&] { return crowd->came() > 10 && speech().others.skippedUntold() + speech().queued().size() > 0; }, 60s));
  std::vector<std::string> begun;
  speech().watch = [&](Speech::Fate fate, Speech::Item const& item) {
    if (fate == Speech::Fate::Begun && item.ofOthers()) begun.push_back(item.text);
  };
  seat.context().online->disconnect();
  for (int key = 0; key < 5; ++key) {
    host.tick(0.01, 50);
    host.press(ORV_ACTION_DOWN);
  }
  host.tick(0.05, 200);
  speech().watch = nullptr;
  EXPECT_EQ(begun, std::vector<std::string>{}) << "said after the session ended";
  EXPECT_EQ(speech().others.skippedUntold(), 0u);
}

}  // namespace
}  // namespace orv::test
