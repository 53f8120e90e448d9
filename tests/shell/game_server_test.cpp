// The scripted game server's own behaviour, through the hosts' WebSocket
// client: accounts and their tokens, and the voice relay.

#include <gmock/gmock.h>

#include <mutex>

#include "support/server/game_server.h"
#include "web_socket.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// A client that keeps what it receives.
class Player {
 public:
  explicit Player(GameServer& server)
      : socket_({[this](int) { opened_ = true; },
                 [this](int, std::string const& t) { add(json::parse(t)); },
                 [this](int, std::string const& b) {
                   std::lock_guard lock(mutex_);
                   frames_.push_back(b);
                 },
                 [](int, std::string const&) {}}) {
    socket_.connect(1, server.url());
    // Frames sent before the socket opened would be dropped.
    auto const until = std::chrono::steady_clock::now() + 5s;
    while (!opened_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  }
  void send(json const& m) { socket_.sendText(m.dump()); }
  void sendBinary(std::string const& b) { socket_.sendBinary(b); }
  // The next message of a type, within a few seconds.
  std::optional<json> next(std::string const& type) {
    auto const until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < until) {
      {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < messages_.size(); ++i) {
          if (messages_[i].value("t", "") != type) continue;
          json m = messages_[i];
          messages_.erase(messages_.begin() + static_cast<std::ptrdiff_t>(i));
          return m;
        }
      }
      std::this_thread::sleep_for(2ms);
    }
    return std::nullopt;
  }
  std::vector<std::string> frames() {
    std::lock_guard lock(mutex_);
    return frames_;
  }

 private:
  void add(json m) {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(m));
  }
  std::mutex mutex_;
  std::vector<json> messages_;
  std::vector<std::string> frames_;
  std::atomic<bool> opened_{false};
  host::WebSocketClient socket_;
};

TEST(GameServer, TokensAreRandomAndDieWithLogoutAndPasswordChange) {
  GameServer server;
  Player ann(server);
  ann.send({{"t", "hello"}});
  ASSERT_TRUE(ann.next("welcome"));
  ann.send({{"t", "register"}, {"name", "Ann"}, {"password", "pw"}});
  auto const registered = ann.next("registered");
  ASSERT_TRUE(registered);
  std::string const first = registered->value("token", "");
  EXPECT_EQ(first.size(), 32u);
  EXPECT_FALSE(registered->value("recovery", "").empty());
  ASSERT_TRUE(ann.next("casino"));

  ann.send({{"t", "change_password"}, {"old", "pw"}, {"new", "pw2"}});
  auto const changed = ann.next("password_changed");
  ASSERT_TRUE(changed);
  std::string const second = changed->value("token", "");
  EXPECT_NE(second, first);

  Player again(server);
  again.send({{"t", "resume"}, {"token", first}});
  EXPECT_EQ(again.next("account_error")->value("code", ""), "session_expired");
  again.send({{"t", "login"}, {"name", "ANN"}, {"password", "pw"}});
  EXPECT_EQ(again.next("account_error")->value("code", ""), "wrong_credentials");
  again.send({{"t", "resume"}, {"token", second}});
  ASSERT_TRUE(again.next("logged_in"));
  // Signing in elsewhere sends the first session away.
  EXPECT_EQ(ann.next("kicked")->value("reason", ""), "elsewhere");

  again.send({{"t", "logout"}});
  ASSERT_TRUE(again.next("logged_out"));
  Player third(server);
  third.send({{"t", "resume"}, {"token", second}});
  EXPECT_EQ(third.next("account_error")->value("code", ""), "session_expired");
}

TEST(GameServer, VoiceFramesGoToTheOthersAtTheTableWithTheSendersName) {
  GameServer server;
  Player ann(server);
  Player bob(server);
  ann.send({{"t", "register"}, {"name", "Ann"}, {"password", "pw"}});
  bob.send({{"t", "register"}, {"name", "Bob"}, {"password", "pw"}});
  ASSERT_TRUE(ann.next("casino"));
  ASSERT_TRUE(bob.next("casino"));
  ann.send({{"t", "create_table"}, {"game", "poker"}, {"max", 8}, {"private", false}});
  auto const table = ann.next("table");
  ASSERT_TRUE(table);
  bob.send({{"t", "join_table"}, {"id", table->value("id", 0)}, {"code", ""}});
  ASSERT_TRUE(bob.next("table"));

  server.setEcho(1, true);
  ann.sendBinary(std::string("\x01\x00\x07opus", 7));
  std::string const relayed = std::string("\x01\x03") + "Ann" + std::string("\x00\x07opus", 6);
  ASSERT_TRUE(server.waitFor([&] { return !bob.frames().empty() && !ann.frames().empty(); }));
  EXPECT_EQ(bob.frames().at(0), relayed);
  EXPECT_EQ(ann.frames().at(0), relayed);  // the echo member hears itself
}

TEST(GameServer, FriendshipsAndConversationsBetweenAccounts) {
  GameServer server;
  Player ann(server);
  Player bob(server);
  ann.send({{"t", "register"}, {"name", "Ann"}, {"password", "pw"}});
  bob.send({{"t", "register"}, {"name", "Bob"}, {"password", "pw"}});
  ASSERT_TRUE(ann.next("casino"));
  ASSERT_TRUE(bob.next("casino"));

  ann.send({{"t", "friend_request"}, {"name", "bob"}});
  EXPECT_EQ(ann.next("friend_request_sent")->value("name", ""), "Bob");
  EXPECT_EQ(bob.next("friend_requested")->value("from", ""), "Ann");
  EXPECT_EQ(bob.next("friends")->at("incoming"), json::array({"Ann"}));
  ann.send({{"t", "friend_request"}, {"name", "Bob"}});
  EXPECT_EQ(ann.next("account_error")->value("code", ""), "already_requested");

  bob.send({{"t", "friend_accept"}, {"name", "Ann"}});
  EXPECT_EQ(bob.next("friend_added")->value("name", ""), "Ann");
  EXPECT_EQ(ann.next("friend_accepted")->value("name", ""), "Bob");
  auto const list = bob.next("friends");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->at("items"), json::array({{{"name", "Ann"}, {"where", "casino"}}}));
  EXPECT_EQ(list->at("incoming"), json::array());

  ann.send({{"t", "tell"}, {"name", "Bob"}, {"text", "hi"}});
  ASSERT_TRUE(bob.next("told"));
  bob.send({{"t", "conversation"}, {"name", "ann"}});
  EXPECT_EQ(bob.next("conversation")->at("messages"), json::array({{{"from", "Ann"}, {"text", "hi"}}}));

  server.setLeaderboard("archery", "week", {{{"rank", 1}, {"name", "Ann"}, {"score", 30}}});
  bob.send({{"t", "leaderboard"}, {"game", "archery"}, {"period", "week"}});
  EXPECT_EQ(bob.next("leaderboard")->at("items").size(), 1u);
}

}  // namespace
}  // namespace orv::test
