// The player's own answers come first at an online table while another
// player talks, end to end: Ann at a blackjack table of the scripted server
// over a real WebSocket, Bob a second client in the casino sending chat and
// private lines. The reader never reports a line done unless the test says
// so, so whatever of Bob's waits or is being said stays in the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "api/api_instance.h"
#include "api/orv.h"
#include "frame/context.h"
#include "frame/screen.h"
#include "games/blackjack/online.h"
#include "speech/speech.h"
#include "support/server/blackjack_script.h"
#include "support/server/game_server.h"
#include "support/server/server_link.h"
#include "support/server/server_player.h"
#include "support/server/table_seat.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

constexpr int kTheGameView = 1;
constexpr int kTheMessagesView = 2;

// A page that, back on top, says a word at once over whatever is said, as
// the online page says it reconnects after a loss.
class SaysAtOnce final : public Screen {
 public:
  void enter(Context& ctx, bool back) override {
    if (back) voice(ctx).sayNow(kWord);
  }
  void input(Context&, Input const&) override {}
  static constexpr char const* kWord = "Trying again.";
};

class OwnAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    server.playGame("blackjack", [] { return std::make_shared<BlackjackScript>(BlackjackScript::oneHand("Ann")); });
    host.start();
    ASSERT_TRUE(settle([&] { return host.display().title == seat.phrase("platform.main_menu"); }));
    if (pageUnder) ctx().push(std::make_unique<SaysAtOnce>());
    ASSERT_TRUE(seat.sitDown("Ann", "blackjack", makeBlackjackOnline));
    ann = server.connectionCount();
    server.addAccount("Bob", "secret");
    bob = std::make_unique<ServerPlayer>(server);
    ASSERT_TRUE(bob->signIn("Bob", "secret"));
    // The table's first lines are said: the hand waits for Ann's bet.
    ASSERT_TRUE(settle([&] { return seat.saidSince(0, seat.opening("blackjack.online_round")) && speech().idle(); }));
  }

  Context& ctx() const { return *host.handle()->context; }
  Speech& speech() const { return *ctx().speech; }
  Strings spoken() const { return host.textsOf("speak"); }
  std::size_t times(std::string const& text) const {
    Strings const s = spoken();
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), text));
  }

  // Frames in which the reader reports each line done as soon as it begins.
  bool settle(std::function<bool()> const& done) {
    return server.waitFor(
        [&] {
          host.finishSpeech();
          return done();
        },
        20s, [&] { seat.pump(); });
  }
  // Everything heard: at a table others' lines keep to their share of the
  // minute, so the game's time goes on by a tenth of a second a frame.
  bool heardAll() {
    return server.waitFor(
        [&] {
          host.finishSpeech();
          return speech().idle();
        },
        20s,
        [&] {
          host.tick(0.1);
          std::this_thread::sleep_for(2ms);
        });
  }

  // Bob's words in the casino's chat, and as Ann hears them.
  std::string chat(int n) const { return "line " + std::to_string(n) + " of a chatty evening at the casino"; }
  std::string heardChat(int n) const { return "Bob: " + chat(n); }
  std::string secret(int n) const { return "a word for you alone, number " + std::to_string(n); }
  std::string heardSecret(int n) const { return "Bob, privately: " + secret(n); }
  void say(int n) { bob->send({{"t", "say"}, {"text", chat(n)}}); }
  void tell(int n) { bob->send({{"t", "tell"}, {"name", "Ann"}, {"text", secret(n)}}); }
  // Frames until Ann's client has taken `text` in (queued or said).
  bool arrived(std::string const& text) {
    return seat.until([&] {
      auto const& entries = speech().history.entries;
      return std::any_of(entries.begin(), entries.end(), [&](auto const& e) { return e.text == text; });
    });
  }

  GameServer server;
  TestHost host{{.speech = SpeechMode::Later}};
  ServerLink link{host, server};
  TableSeat seat{host, server};
  std::unique_ptr<ServerPlayer> bob;
  int ann = 0;  // Ann's connection to the server
  bool pageUnder = false;  // the table is opened over a SaysAtOnce
};

class OwnAnswersOverAPage : public OwnAnswers {
 protected:
  OwnAnswersOverAPage() { pageUnder = true; }
};

// The bet goes to the server; its reply is said in the frame that takes it,
// or the next, over Bob's line being said and the twenty waiting.
TEST_F(OwnAnswers, TheMovesAnswerIsSaidWithinAFrameOfTheServersReply) {
  for (int i = 0; i < 20; ++i) say(i);
  ASSERT_TRUE(arrived(heardChat(19)));
  // Past the bound the oldest are skipped: the note, or a line of Bob's,
  // is being said.
  // (Bob's coming is gathered with the casino's crowd at a table, not said
  // on its own.)
  ASSERT_TRUE(seat.until([&] {
    std::string const last = spoken().back();
    return last.starts_with("Bob: ") || last.ends_with("of other players skipped.");
  }));
  std::string const beingSaid = spoken().back();
  ASSERT_TRUE(beingSaid.starts_with("Bob: ") || beingSaid.ends_with("of other players skipped."))
      << "another player's line is being said, not \"" << beingSaid << "\"";

  std::string const youBet = seat.opening("blackjack.online_you_bet");
  int frame = 0;
  std::optional<int> queuedAt;
  std::optional<int> begunAt;
  speech().watch = [&](Speech::Fate fate, Speech::Item const& item) {
    if (!item.text.starts_with(youBet)) return;
    if (fate == Speech::Fate::Queued && !queuedAt) queuedAt = frame;
    if (fate == Speech::Fate::Begun && !begunAt) begunAt = frame;
  };
  host.press(ORV_ACTION_ACTIVATE);
  ASSERT_TRUE(seat.until([&] {
    ++frame;
    return queuedAt && frame > *queuedAt + 1;
  }));
  speech().watch = nullptr;
  ASSERT_TRUE(begunAt) << "the bet's answer waits behind Bob's lines";
  EXPECT_LE(*begunAt - *queuedAt, 1);
  // Bob's line it cut is said again after it, from its start; a note cut
  // before its count was heard is told in the next note, half a minute
  // on, with what was skipped meanwhile, and never twice.
  std::size_t const before = spoken().size();
  ASSERT_TRUE(heardAll());
  if (beingSaid.starts_with("Bob: ")) {
    EXPECT_EQ(times(beingSaid), 2u);
  } else {
    for (int i = 0; i < 800; ++i) {
      host.finishSpeech();
      host.tick(0.05);
    }
    Strings const s = spoken();
    EXPECT_LE(std::count_if(s.begin() + static_cast<long>(before), s.end(),
                            [](std::string const& t) { return t.ends_with("of other players skipped."); }),
              1);
  }
}

// A request at the table answers as a move does: the bot Ann adds sits
// down within a frame of the server's word, over Bob's talk.
TEST_F(OwnAnswers, TheRequestsAnswerIsSaidWithinAFrameOfTheServersReply) {
  for (int i = 0; i < 10; ++i) say(i);
  ASSERT_TRUE(arrived(heardChat(9)));
  std::string const phrase = seat.phrase("platform.table_joined");
  std::string const sits = phrase.substr(phrase.find('}') + 1);  // " sits down."
  int frame = 0;
  std::optional<int> queuedAt;
  std::optional<int> begunAt;
  speech().watch = [&](Speech::Fate fate, Speech::Item const& item) {
    if (!item.text.starts_with("Bot") || item.text.find(sits) == std::string::npos) return;
    if (fate == Speech::Fate::Queued && !queuedAt) queuedAt = frame;
    if (fate == Speech::Fate::Begun && !begunAt) begunAt = frame;
  };
  seat.online().addBot();
  ASSERT_TRUE(seat.until([&] {
    ++frame;
    return queuedAt && frame > *queuedAt + 1;
  }));
  speech().watch = nullptr;
  ASSERT_TRUE(begunAt) << "the bot's arrival waits behind Bob's lines";
  EXPECT_LE(*begunAt - *queuedAt, 1);
}

// The help of the table (Shift+F1) never waits for Bob's line being said:
// it begins in the frame of the key, and his line follows it.
TEST_F(OwnAnswers, TheHelpBeginsAtOnceOverAnotherPlayersLine) {
  say(0);
  ASSERT_TRUE(arrived(heardChat(0)));
  ASSERT_TRUE(seat.until([&] { return spoken().back() == heardChat(0); }));
  host.press(ORV_ACTION_HELP);
  seat.pump();
  EXPECT_NE(spoken().back(), heardChat(0)) << "the help waits for Bob's line";
  ASSERT_TRUE(heardAll());
  EXPECT_EQ(times(heardChat(0)), 2u) << "Bob's line is said again after the help";
}

// Three private lines among fifty lines of chat: past the bound of other
// players' lines the chat is skipped, never a line addressed to Ann.
TEST_F(OwnAnswers, PrivateLinesInABurstAreAllSaid) {
  int n = 0;
  for (int i = 0; i < 20; ++i) say(n++);
  tell(1);
  for (int i = 0; i < 20; ++i) say(n++);
  tell(2);
  for (int i = 0; i < 10; ++i) say(n++);
  tell(3);
  ASSERT_TRUE(arrived(heardSecret(3)));
  ASSERT_TRUE(heardAll());
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(times(heardSecret(i)), 1u) << heardSecret(i);
  Strings const s = spoken();
  EXPECT_TRUE(std::any_of(s.begin(), s.end(), [](std::string const& t) {
    return t.find("of other players skipped") != std::string::npos;
  })) << "the chat past the bound is skipped";
}

// The note of skipped lines, cut by a side view (its name said by the host
// over it) before its count was heard, is said again once the player is
// back, in the next quiet stretch half a minute after it first began.
TEST_F(OwnAnswers, TheSkippedNoteIsSaidAfterASideView) {
  for (int i = 0; i < 45; ++i) say(i);
  ASSERT_TRUE(arrived(heardChat(44)));
  auto const isNote = [](std::string const& t) { return t.find("of other players skipped") != std::string::npos; };
  // (What comes before it is heard to its end; the note is not, or its
  // count would be heard.)
  ASSERT_TRUE(server.waitFor(
      [&] {
        if (isNote(spoken().back())) return true;
        host.finishSpeech();
        return false;
      },
      20s, [&] { seat.pump(); }))
      << "the note is being said";
  std::string const note = spoken().back();

  orv_view_entered(host.handle(), kTheMessagesView);
  orv_say(host.handle(), "Messages");
  for (int i = 0; i < 5; ++i) seat.pump();
  orv_view_entered(host.handle(), kTheGameView);
  std::size_t const back = spoken().size();
  ASSERT_TRUE(heardAll());
  for (int i = 0; i < 800; ++i) {
    host.finishSpeech();
    host.tick(0.05);
  }
  Strings const s = spoken();
  EXPECT_TRUE(std::any_of(s.begin() + static_cast<long>(back), s.end(), isNote))
      << "\"" << note << "\" never said after the view";
}

// Ten information keys while Bob talks: each answer cuts his line being
// said, which begins again once; after that it is finished, or skipped with
// a note, never begun a third time.
TEST_F(OwnAnswers, ALineIsCutAtMostOnceAcrossTenInformationKeys) {
  for (int i = 0; i < 3; ++i) say(i);
  ASSERT_TRUE(arrived(heardChat(2)));
  int const keys[] = {ORV_ACTION_WHOSE_TURN, ORV_ACTION_SCORE, ORV_ACTION_ROUND, ORV_ACTION_SAVE};
  for (int k = 0; k < 10; ++k) {
    host.press(keys[k % 4]);
    seat.pump();
    // The answer is heard to its end; whatever waits begins.
    host.finishSpeech();
    seat.pump();
  }
  ASSERT_TRUE(heardAll());
  for (int i = 0; i < 3; ++i) EXPECT_LE(times(heardChat(i)), 2u) << heardChat(i);
}

// F1 at the table while Bob's lines wait: a host with no browser to show
// the manual says where the page is, queued, as the terminal does; that
// line comes right after the one being said, before every line of Bob's
// that waits.
TEST_F(OwnAnswers, TheManualsPathComesBeforeTheChatThatWaits) {
  for (int i = 0; i < 6; ++i) say(i);
  ASSERT_TRUE(arrived(heardChat(5)));
  ASSERT_TRUE(seat.until([&] { return spoken().back().starts_with("Bob: "); }));
  host.press(ORV_ACTION_MANUAL);
  std::string const path = "The page is Manual/en/blackjack.html";
  orv_say_with(host.handle(), path.c_str(), ORV_SAY_QUEUED);
  std::size_t const before = spoken().size();
  ASSERT_TRUE(heardAll());
  Strings const s = spoken();
  auto const at = std::find(s.begin() + static_cast<long>(before), s.end(), path);
  ASSERT_NE(at, s.end()) << "the path was never said";
  EXPECT_EQ(std::count_if(s.begin() + static_cast<long>(before), at,
                          [](std::string const& t) { return t.starts_with("Bob: "); }),
            0)
      << "the path waits behind Bob's lines";
}

// Back in the game view from a side view while Bob talks: the table says
// "Game" and what it held, not the view's name again, and a game key
// pressed during that is answered at once.
TEST_F(OwnAnswers, BackFromASideViewTheGameSaysGameAndAKeyIsAnsweredAtOnce) {
  for (int i = 0; i < 4; ++i) say(i);
  ASSERT_TRUE(arrived(heardChat(3)));
  orv_view_entered(host.handle(), kTheMessagesView);
  std::string const view = seat.phrase("platform.view_messages");
  ASSERT_TRUE(seat.until([&] { return spoken().back() == view; }));
  host.finishSpeech();
  seat.pump();
  std::size_t const back = spoken().size();
  orv_view_entered(host.handle(), kTheGameView);
  seat.pump();
  Strings s = spoken();
  ASSERT_GT(s.size(), back);
  EXPECT_EQ(s[back], seat.phrase("platform.view_game"));
  host.press(ORV_ACTION_WHOSE_TURN);
  seat.pump();
  EXPECT_EQ(spoken().back(), seat.phrase("blackjack.online_betting")) << "the key waits";
  ASSERT_TRUE(heardAll());
  s = spoken();
  EXPECT_EQ(std::count(s.begin() + static_cast<long>(back), s.end(), view), 0) << "the view's name said again";
}

// The connection lost while the table's lines wait (one being said, the
// rest queued): the table is left, and nothing of it is said on the page
// the player comes to, neither the line cut by the page's word nor those
// that waited.
TEST_F(OwnAnswersOverAPage, ALeftTablesLinesAreNotSaidOnTheNextPage) {
  Speech::Owner const table = seat.screen->voice(ctx()).owner();
  Strings tables;
  speech().watch = [&](Speech::Fate fate, Speech::Item const& item) {
    if (fate == Speech::Fate::Queued && item.owner == table) tables.push_back(item.text);
  };
  host.press(ORV_ACTION_ACTIVATE);
  std::string const turn = seat.opening("blackjack.your_turn");
  ASSERT_TRUE(seat.until([&] {
    return std::any_of(tables.begin(), tables.end(), [&](std::string const& t) { return t.find(turn) != std::string::npos; });
  }));
  // Said one by one, the reader slow: the table speaks, its turn waits.
  auto const isTables = [&](std::string const& t) { return std::find(tables.begin(), tables.end(), t) != tables.end(); };
  ASSERT_TRUE(seat.until([&] {
    if (isTables(spoken().back())) return true;
    host.finishSpeech();
    return false;
  }));
  ASSERT_TRUE(speech().willSay(tables.back())) << "the table's turn waits";
  speech().watch = nullptr;
  std::size_t const before = spoken().size();
  server.drop(ann);
  ASSERT_TRUE(seat.until([&] { return seat.screen == nullptr || ctx().screens.back().get() != seat.screen; }));
  ASSERT_TRUE(heardAll());
  Strings const s = spoken();
  for (auto it = s.begin() + static_cast<long>(before); it != s.end(); ++it)
    EXPECT_FALSE(isTables(*it)) << "\"" << *it << "\" said after the loss";
  EXPECT_NE(std::find(s.begin() + static_cast<long>(before), s.end(), SaysAtOnce::kWord), s.end());
}

}  // namespace
}  // namespace orv::test
