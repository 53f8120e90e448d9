// A hostile game server, over a real WebSocket, against the player in the
// casino: lists with one bad entry, 20,000 newcomers, a flood of chat. A
// refused message changes nothing, a flood neither stalls the keys nor
// holds the voice.

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/api_instance.h"
#include "frame/casino_lobby.h"
#include "net/online_client.h"
#include "support/server/game_server.h"
#include "support/server/server_link.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class HostileServer : public ::testing::Test {
 protected:
  HostileServer() { server.addAccount("Ann", "secret1234"); }

  std::string phrase(char const* key) { return orv_phrase(host.handle(), key); }
  std::string phraseN(char const* key, long long n) { return orv_phrase_n(host.handle(), key, n, 0); }
  net::OnlineClient& client() { return *host.handle()->online; }
  Context& ctx() { return *host.handle()->context; }

  void pump() {
    host.tick(0.002);
    std::this_thread::sleep_for(2ms);
  }
  bool until(std::function<bool()> const& done) { return server.waitFor(done, 60s, [this] { pump(); }); }
  bool inCasino() {
    return until([&] { return topCasinoMenu(ctx()).menu == ctx().screens.back().get(); });
  }
  // Signed in from the main menu, in the casino.
  void enterCasino() {
    host.start();
    host.press(actions::Activate);
    host.tick();
    orv_display_choose(host.handle(), 1);
    ASSERT_TRUE(until([&] { return host.display().title == phrase("platform.account_menu"); }));
    orv_display_choose(host.handle(), 0);
    ASSERT_TRUE(until([&] { return !host.callsOf("show_form").empty(); }));
    void* const token = host.callsOf("show_form").back().token;
    char const* texts[] = {"Ann", "secret1234", ""};
    int numbers[] = {0, 0, 0};
    orv_form_done(host.handle(), token, 1, texts, numbers);
    ASSERT_TRUE(inCasino());
  }
  // Everything the server sent before has been handled once this arrives.
  void settle(std::string const& mark) {
    server.send({{"t", "said"}, {"from", "Mark"}, {"text", mark}});
    ASSERT_TRUE(until([&] { return !client().casinoChat.empty() && client().casinoChat.back().text == mark; }));
  }
  std::vector<std::string> lines() {
    host.tick(0.002);
    return host.display().lines;
  }
  bool listed(std::string const& line) {
    auto const all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  // Other players' lines waiting to be said.
  std::size_t othersWaiting() const {
    std::size_t n = 0;
    for (auto const& item : host.handle()->speech->queued()) n += item.news() ? 1 : 0;
    return n;
  }

  GameServer server;
  TestHost host{{.speech = SpeechMode::Estimate}};
  ServerLink link{host, server};
};

json tables(std::vector<json> items) { return {{"t", "tables"}, {"items", items}}; }

// The third of five tables with no seats, 65 seats or round -1: once the
// list was taken up to it and the last two lost ("Open tables: 2"); a
// snapshot of the casino with one bad player left the player's own name out
// of "Players here".
TEST_F(HostileServer, AListWithOneBadEntryChangesNothing) {
  enterCasino();
  server.send(tables({{{"id", 1}}, {{"id", 2}}, {{"id", 3}}, {{"id", 4}}, {{"id", 5}}}));
  server.send({{"t", "casino"}, {"players", {{{"name", "Ann"}}, {{"name", "Bob"}}}}, {"accounts", 2}});
  settle("one");
  ASSERT_TRUE(listed(phraseN("platform.casino_tables", 5)));
  ASSERT_TRUE(listed(phraseN("platform.casino_players", 2)));

  for (json const& bad : {json{{"max", 0}}, json{{"max", 65}}, json{{"round", -1}}}) {
    json third = {{"id", 3}};
    third.update(bad);
    server.send(tables({{{"id", 1}}, {{"id", 2}}, third, {{"id", 4}}, {{"id", 5}}}));
  }
  server.send({{"t", "casino"}, {"players", {{{"name", "Cy"}}, {{"name", 7}}, {{"name", "Ann"}}}}});
  settle("two");
  EXPECT_TRUE(listed(phraseN("platform.casino_tables", 5)));
  EXPECT_TRUE(listed(phraseN("platform.casino_players", 2)));
  EXPECT_TRUE(client().players.contains("Ann"));
  EXPECT_NE(host.log().find("online: message ignored (items[2]: number out of range: max 0): "), std::string::npos);
  EXPECT_NE(host.log().find("online: message ignored (players[1]: type must be string, but is number): "),
            std::string::npos);
}

// 20,000 newcomers with new names: a key pressed was once answered 32 s
// later. Each costs a few comparisons now, the list stops at its bound,
// and the key is answered in the frame it comes.
TEST_F(HostileServer, TwentyThousandNewcomersLeaveTheKeysFree) {
  enterCasino();
  client().players.comparisons = 0;
  constexpr int kJoins = 20000;
  for (int i = 0; i < kJoins; ++i) {
    unsigned const scrambled = (static_cast<unsigned>(i) * 2654435761u) % 1000003u;
    server.send({{"t", "joined"}, {"name", "P" + std::to_string(scrambled)}});
  }
  settle("joined");
  EXPECT_EQ(client().players.size(), net::PlayerList::kMaxPlayers);
  EXPECT_LT(client().players.comparisons, static_cast<std::uint64_t>(kJoins) * 150);
  EXPECT_LE(othersWaiting(), 30u) << "half a minute of lines at most";

  host.clearCalls();
  host.press(actions::Down);
  host.tick(0.002);  // the frame after the key
  auto const spoken = host.textsOf("speak");
  ASSERT_FALSE(spoken.empty());
  EXPECT_EQ(spoken.back(), lines().at(1)) << "the next line, at once";
}

// 10,000 chat lines a second for ten seconds once held 112,852 lines, said
// one every second or three until a key was pressed. Now what waits of
// them is at most half a minute of speech, the oldest dropped and said so.
TEST_F(HostileServer, AChatFloodLeavesTheVoiceFreeWithinTheBound) {
  enterCasino();
  host.tick(5.0);  // the casino's own lines said
  for (int i = 0; i < 10000; ++i) server.send({{"t", "said"}, {"from", "Mallory"}, {"text", "spam " + std::to_string(i)}});
  settle("flood");
  Speech const& speech = *host.handle()->speech;
  double waiting = 0;  // other players' lines
  double queued = 0;   // everything
  for (auto const& item : speech.queued()) {
    queued += Speech::heardSeconds(item.text);
    if (item.ofOthers()) waiting += Speech::heardSeconds(item.text);
  }
  EXPECT_LE(waiting, Speech::kOthersSeconds);
  std::string const note = std::to_string(speech.others.skippedUntold()) + " lines of other players skipped.";
  // Once the text being said, what waits and the note are heard the voice
  // is free: frames of a 60-Hz host, each text ending at most a frame late.
  double const frame = 1.0 / 60;
  double const free = Speech::heardSeconds(speech.beingSaid().text) + queued + Speech::heardSeconds(note) +
                      static_cast<double>(speech.queued().size() + 3) * frame;
  for (double t = 0; t < free && !speech.idle(); t += frame) host.tick(frame);
  EXPECT_TRUE(speech.idle());
  auto const heard = host.textsOf("speak");
  EXPECT_NE(std::find(heard.begin(), heard.end(), note), heard.end()) << note;
  EXPECT_EQ(heard.back(), "Mark: flood");
}

// Friends lists of 6 KB, thousands of them: the terminal once answered no
// key for 39 s, the whole queue handled in one frame. Now a frame takes a
// budget of them and the key pressed in it is answered there; the rest
// waits for the next frames.
TEST_F(HostileServer, ASixKilobyteListFloodLeavesEachKeyAnsweredInItsFrame) {
  enterCasino();
  json items = json::array();
  while (json{{"t", "friends"}, {"items", items}}.dump().size() < 6 * 1024)
    items.push_back({{"name", "Friend" + std::to_string(items.size())}, {"where", "casino"}, {"days_ago", 1}});
  std::string const list = json{{"t", "friends"}, {"items", items}}.dump();
  net::Transport& transport = *host.handle()->transport;
  constexpr int kLists = 2000;
  for (int i = 0; i < kLists; ++i) server.sendText(list);
  // The flood waits, no frame run yet: lists for eight frames at least.
  // Counted in lists, not bytes: the bytes count the lists read ahead too,
  // and those are many times their text.
  std::size_t const perFrame = net::OnlineClient::kFrameBytes / list.size() + 1;
  ASSERT_TRUE(server.waitFor([&] { return transport.queuedEvents() >= 8 * perFrame; }, 60s,
                             [] { std::this_thread::sleep_for(1ms); }));

  for (int action : {actions::Down, actions::Up, actions::Down}) {
    std::string const expected = lines().at(action == actions::Down ? 1 : 0);
    std::uint64_t const before = client().receivedBytes;
    host.clearCalls();
    host.press(action);
    host.tick(0.002);  // the frame the key comes in
    auto const spoken = host.textsOf("speak");
    ASSERT_FALSE(spoken.empty());
    EXPECT_EQ(spoken.back(), expected);
    EXPECT_LE(client().receivedBytes - before, net::OnlineClient::kFrameBytes + list.size())
        << "the frame took no more than its budget";
    EXPECT_GT(transport.queuedBytes(), 0u) << "the rest waits";
  }
  settle("after the flood");
  EXPECT_EQ(client().status, net::Status::Connected);
  EXPECT_EQ(client().friends.size(), items.size());
}

// 60 private conversations of one 15-MB line each once took the program
// from 490 to 1,348 MB, kept. Each line is kept to its spoken bound now:
// what the client holds grows by less than a megabyte. Lines of 1.5 MB show
// it as well as 15 MB would, in a tenth of the time (the benchmark of
// server floods sends the 15-MB ones).
TEST_F(HostileServer, SixtyConversationsOfHugeLinesKeepTheBound) {
  enterCasino();
  std::size_t const before = client().keptBytes();
  std::string const line(1536 * 1024, 'x');
  for (int i = 0; i < 60; ++i) {
    std::string const partner = "P" + std::to_string(i);
    // Put together as text: a JSON value of it would copy the line again
    // and again.
    server.sendText(R"({"t":"conversation","name":")" + partner + R"(","messages":[{"from":")" + partner +
                    R"(","text":")" + line + R"("}]})");
    ASSERT_TRUE(until([&] { return client().conversationLoaded(partner); })) << partner;
  }
  EXPECT_EQ(client().status, net::Status::Connected);
  EXPECT_LT(client().keptBytes() - before, 1024u * 1024);
}

}  // namespace
}  // namespace orv::test
