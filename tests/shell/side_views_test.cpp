// The terminal's side views over a real core: the leaderboard from this
// computer's scores, and, signed in to the scripted game server, the
// friends, the messages and the online board, read and acted on with the
// menu keys.

#include "side_views.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "api/api_instance.h"
#include "net/online_client.h"
#include "support/server/game_server.h"
#include "support/server/server_link.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using shell::SideViews;

// The keys as act() takes them. The enum is unscoped and based on int, so a name can be passed
// where a plain number is wanted.
enum : int { Up = 1, Down = 2, Left = 3, Right = 4, Enter = 7, Back = 9 };

// Members are built in the order declared and destroyed in reverse: the link goes before the host
// and the server it was given, and the views, whose callbacks use typed and questions, go first of
// all. Keep views last when adding members.
class SideViewsTest : public ::testing::Test {
 protected:
  // Expected texts are looked up in the same core the views run on, so the tests hold whatever the
  // wording of the phrases.
  std::string phrase(char const* key) { return orv_phrase(host.handle(), key); }
  // One round of waiting. The core is ticked first, so the refresh after it can already show what
  // that tick brought in; the sleep keeps a waiting loop from spinning.
  void pump() {
    host.tick(0.002);
    views.refresh();
    std::this_thread::sleep_for(2ms);
  }
  // Pumps while it waits, because the test's own thread is what ticks the core and refreshes the
  // views. The limit is ten seconds, after which a caller's ASSERT_TRUE fails.
  bool until(std::function<bool()> const& done) { return server.waitFor(done, 10s, [this] { pump(); }); }
  // Compares whole lines, not parts of them, and fetches the lines anew at each try, since a
  // refresh may have changed them.
  bool shows(std::string const& text) {
    return until([&] {
      auto const lines = views.lines();
      return std::find(lines.begin(), lines.end(), text) != lines.end();
    });
  }
  // Returns the texts spoken since the calls were last cleared, then clears them. Tests also call
  // it and drop the result, to keep earlier speech out of the next comparison.
  Strings said() {
    host.tick(0.01, 5);
    Strings out = host.textsOf("speak");
    host.clearCalls();
    return out;
  }
  // Ann's account must be on the server beforehand. The login waits for the connection to be up. A
  // failed ASSERT here leaves only this helper, so the test body would still go on.
  void signIn() {
    host.start();
    host.handle()->online->connect("en");
    ASSERT_TRUE(until([&] { return host.handle()->online->status == net::Status::Connected; }));
    host.handle()->online->login("Ann", "pw", false);
    ASSERT_TRUE(until([&] { return orv_online(host.handle()) == 1; }));
    host.clearCalls();
  }

  GameServer server;
  TestHost host{{.speech = SpeechMode::AtOnce}};
  ServerLink link{host, server};
  std::vector<std::string> typed;       // lines the player will type, in order
  std::vector<std::string> questions;   // what the views asked
  SideViews views{host.handle(), SideViews::Io{[this](std::string const& prompt) -> std::optional<std::string> {
                                                 questions.push_back(prompt);
                                                 // With no line left to type, the prompt ends without
                                                 // an answer, which is how a test plays a player who
                                                 // cancels.
                                                 if (typed.empty()) return std::nullopt;
                                                 std::string line = typed.front();
                                                 typed.erase(typed.begin());
                                                 return line;
                                               },
                                               [this](std::string const& question) {
                                                 // Every confirmation is answered yes; the question
                                                 // is kept so that a test can check it was asked.
                                                 questions.push_back(question);
                                                 return true;
                                               }}};
};

TEST_F(SideViewsTest, AltAndADigitChooseAView) {
  auto key = [](char32_t c, unsigned mods) { return shell::KeyEvent{shell::Key::Char, c, 0, mods}; };
  EXPECT_EQ(SideViews::shortcut(key('0', shell::mod::Alt)), 0);
  EXPECT_EQ(SideViews::shortcut(key('4', shell::mod::Alt)), 4);
  // Only the digits of existing views count, and the modifiers must be Alt alone: adding Shift
  // gives -1 just as leaving Alt out does.
  EXPECT_EQ(SideViews::shortcut(key('6', shell::mod::Alt)), -1);
  EXPECT_EQ(SideViews::shortcut(key('4', 0)), -1);
  EXPECT_EQ(SideViews::shortcut(key('4', shell::mod::Alt | shell::mod::Shift)), -1);
}

TEST_F(SideViewsTest, TheLeaderboardOfThisComputerNeedsNoServer) {
  host.start();
  // The score is for hangman, which is not the game the board opens on, so the first look still
  // finds the empty text in the last line.
  host.handle()->storage.submitScore("hangman", 7);
  views.select(0);
  EXPECT_EQ(views.view(), 0);
  Strings lines = views.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], phrase("platform.leaderboard_mode") + ": " + phrase("platform.leaderboard_mode_offline"));
  EXPECT_EQ(lines[3], phrase("platform.leaderboard_offline_empty"));
  EXPECT_EQ(said(), Strings{phrase("platform.view_leaderboard") + ", " + lines[0]});

  // Right acts on the line in focus: one step down from the mode to the game, or the presses would
  // not change the game.
  views.act(Down);
  for (int i = 0; i < 4; ++i) views.act(Right);  // to hangman
  EXPECT_EQ(views.lines()[1], phrase("platform.leaderboard_game") + ": " + phrase("hangman.name"));
  EXPECT_NE(views.lines()[3].find("7"), std::string::npos);
  views.act(Right);  // past the last game: stays
  EXPECT_EQ(views.lines()[1], phrase("platform.leaderboard_game") + ": " + phrase("hangman.name"));
  views.act(Back);
  EXPECT_EQ(views.view(), 1);
}

TEST_F(SideViewsTest, ViewsThatNeedTheServerAreRefusedOffline) {
  host.start();
  host.press(actions::Activate);  // past the welcome
  said();
  views.select(4);
  // A refused choice leaves the player in the view they were in, and the refusal is spoken as a
  // single text.
  EXPECT_EQ(views.view(), 1);
  Strings const answer = said();
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0], std::string(orv_view_refusal(host.handle(), 3)));
  views.select(3);  // voice: not in the terminal
  EXPECT_EQ(said(), Strings{phrase("platform.online_unavailable")});
}

TEST_F(SideViewsTest, FriendsAreListedAndAnswered) {
  server.addAccount("Ann", "pw");
  server.addAccount("Bob", "pw");
  server.addAccount("Cy", "pw");
  server.befriend("Ann", "Bob");
  server.askFriend("Cy", "Ann");
  signIn();
  views.select(4);
  ASSERT_EQ(views.view(), 4);
  std::string const bob = host.handle()->lang.format("platform.friend_where_offline", {Arg("name", "Bob")});
  ASSERT_TRUE(shows(bob));

  // Up returns to the top line, where Left and Right switch between the friends and the requests.
  views.act(Up);
  views.act(Right);  // friend requests
  std::string const cy = host.handle()->lang.format("platform.friends_request_in", {Arg("name", "Cy")});
  ASSERT_TRUE(shows(cy));
  views.act(Down);
  views.act(Enter);  // Cy's actions: message, accept, refuse
  Strings const actions = views.lines();
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[1], host.handle()->lang.format("platform.friend_accept_menu", {Arg("name", "Cy")}));
  // One step from message to accept; the accepted request then leaves the list, which shows its
  // empty text.
  views.act(Down);
  views.act(Enter);
  ASSERT_TRUE(until([&] { return !server.received("friend_accept").empty(); }));
  ASSERT_TRUE(shows(phrase("platform.friends_requests_none")));

  // Removing asks first.
  views.act(Left);  // the friends: Bob, then Cy
  ASSERT_TRUE(shows(host.handle()->lang.format("platform.friend_where_offline", {Arg("name", "Cy")})));
  // From the top line, the first Down reaches Bob and the second Cy. Cy is now a friend, so there
  // are two actions instead of three.
  views.act(Down);
  views.act(Down);
  views.act(Enter);
  ASSERT_EQ(views.lines().size(), 2u);  // message, remove
  views.act(Down);
  views.act(Enter);
  ASSERT_TRUE(until([&] { return !server.received("friend_remove").empty(); }));
  EXPECT_EQ(server.received("friend_remove")[0].value("name", ""), "Cy");
  EXPECT_EQ(questions.back(), host.handle()->lang.format("platform.friend_remove_confirm", {Arg("name", "Cy")}));
}

TEST_F(SideViewsTest, MessagesAreReadAndWritten) {
  server.addAccount("Ann", "pw");
  signIn();
  views.select(2);
  ASSERT_EQ(views.view(), 2);
  ASSERT_EQ(views.lines().at(0), phrase("platform.messages_casino"));
  views.act(Enter);  // the casino chat
  EXPECT_EQ(views.lines().back(), phrase("platform.messages_write"));
  typed = {"hello all"};
  views.act(Enter);
  ASSERT_TRUE(until([&] { return !server.received("say").empty(); }));
  EXPECT_EQ(server.received("say")[0].value("text", ""), "hello all");
  ASSERT_TRUE(shows(host.handle()->lang.format("platform.chat_line", {Arg("name", "Ann"), Arg("text", "hello all")})));
  // The prompt has already used up its one line; what was spoken so far is dropped, so only the
  // repeated line can follow.
  typed.clear();
  said();
  views.act(Enter);  // cancelled: nothing more is sent, and the line is said again
  EXPECT_EQ(said(), Strings{phrase("platform.messages_write")});
  views.act(Back);
  EXPECT_EQ(views.lines().at(0), phrase("platform.messages_casino"));
  EXPECT_EQ(server.received("say").size(), 1u);
}

TEST_F(SideViewsTest, TheOnlineBoardComesFromTheServer) {
  server.addAccount("Ann", "pw");
  server.setLeaderboard("archery", "week", {{{"rank", 1}, {"name", "Bob"}, {"score", 30}}});
  signIn();
  views.select(0);
  // Signed in, the board opens in online mode, while without a server it opened on this computer's
  // scores.
  EXPECT_EQ(views.lines().at(0), phrase("platform.leaderboard_mode") + ": " + phrase("platform.leaderboard_mode_online"));
  ASSERT_TRUE(shows(host.handle()->lang.format("platform.leaderboard_line",
                                               {Arg("rank", 1), Arg("score", 30), Arg("name", "Bob")})));
}

}  // namespace
}  // namespace orv::test
