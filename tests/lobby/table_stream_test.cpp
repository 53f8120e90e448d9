// The station a table shares: started only from a public host, every
// playlist it leads through held to the same test, remembered apart from the
// player's own once it played, a burst of shares said once, stopped only
// when it is the very station the table started and its stop said to all.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "lobby/say_event.h"
#include "lobby_fixture.h"
#include "net/records.h"
#include "streams/stream_fakes.h"
#include "streams/stream_history.h"
#include "streams/stream_player.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;

class TableStreamTest : public LobbyTest {
 protected:
  TableStreamTest() {
    ctx.streams = &player;
    ctx.streamHistory = &history;
  }
  ~TableStreamTest() override { player.stop(); }

  void share(std::string const& url, bool stop = false, bool mine = false) {
    net::CasinoEvent e;
    e.kind = 29;
    e.who = "Bob";
    e.text = url;
    e.number = stop ? 1 : 0;
    e.mine = mine;
    online::sayEvent(ctx, e);
  }

  // Frames until the player says what became of its station; false when
  // nothing came (the player cannot start a thread or download).
  bool frameUntilHeard(std::string const& line) {
    for (int i = 0; i < 2000; ++i) {
      frame();
      for (std::string const& said : heardSoFar) {
        if (said == line) return true;
      }
      for (std::string& said : heard()) heardSoFar.push_back(std::move(said));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // A station that plays for as long as it is listened to.
  static Reply playing() {
    std::string bytes(400, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 200 + 20);
    return Reply{.endless = true, .contentType = "audio/aacp", .body = bytes};
  }

  // The server makes the address the table's station, and the casino's
  // screen says so.
  void tableShares(std::string const& url) {
    receive({{"t", "table_stream"}, {"by", "Bob"}, {"url", url}});
    share(url);
  }
  void atBobsTable() {
    signIn("Ann");
    receive({{"t", "table"}, {"id", 4}, {"game", "poker"}, {"host", "Bob"}, {"players", {"Ann", "Bob"}}});
  }

  FakeServer server;
  StreamPlayer player{audio, server.factory(), [] { return std::make_unique<FakeAacDecoder>(); }};
  StreamHistory history;
  Strings heardSoFar;
};

TEST_F(TableStreamTest, APublicStationIsAnnouncedRememberedAndPlayed) {
  std::string const url = "http://radio.example.com/live";
  server.set(url, Reply{.hangs = true});
  share(url);
  EXPECT_EQ(heard(), Strings{phrase("platform.table_stream", {Arg("name", "Bob")})});
  EXPECT_TRUE(ctx.tableStreamPlaying);
  EXPECT_EQ(player.url(), url);
  ASSERT_TRUE(server.waitUntilBlocked());
  EXPECT_EQ(server.madePublicOnly(), 1) << "played for the table: public addresses only";
  EXPECT_EQ(history.size(), 0u) << "remembered only once it played";

  // A stop when the table had no station changes nothing and says nothing.
  share("", true);
  EXPECT_EQ(heard(), Strings{});
  EXPECT_TRUE(player.running());

  share(url, true);
  EXPECT_EQ(heard(), Strings{phrase("platform.table_stream_stopped", {Arg("name", "Bob")})});
  EXPECT_FALSE(player.running());
  EXPECT_FALSE(ctx.tableStreamPlaying);

  frame(6);  // a share after a quiet while is announced again
  share(url, false, true);
  EXPECT_EQ(heard(), Strings{phrase("platform.table_stream_me", {Arg("name", "Bob")})});
}

// The table's stations are remembered once they played, after the
// player's own and at most five of them; a refused one never.
TEST_F(TableStreamTest, TheTablesStationsAreRememberedApartOnlyOnceTheyPlayed) {
  atBobsTable();
  for (int i = 0; i < 50; ++i) history.add("http://own" + std::to_string(i) + ".example.com/", "Own");
  auto const own = history.entries;

  Reply refused = playing();
  refused.leadsPrivate = true;
  server.set("http://radio.example.com/to-loopback", refused);
  tableShares("http://radio.example.com/to-loopback");
  ASSERT_TRUE(frameUntilHeard(phrase("platform.account_stream_refused")));
  EXPECT_EQ(history.size(), 50u);

  for (int i = 0; i < 7; ++i) {
    std::string const url = "http://table" + std::to_string(i) + ".example.com/";
    server.set(url, playing());
    frame(6);  // each its own burst
    tableShares(url);
    ASSERT_TRUE(frameUntilHeard(phrase("platform.stream_playing", {Arg("name", "table" + std::to_string(i) + ".example.com")})));
  }
  EXPECT_EQ(history.entries, own);
  ASSERT_EQ(history.tableEntries.size(), StreamHistory::kMaxTableEntries);
  EXPECT_EQ(history.tableEntries.front().first, "http://table6.example.com/");
  EXPECT_EQ(history.at(50)->first, "http://table6.example.com/");
  EXPECT_EQ(history.tableEntries.back().first, "http://table2.example.com/");

  // Read back from the file, the parts stay apart; the player keeps a
  // table's station by playing it, which makes it the player's own.
  StreamHistory again;
  again.load();
  EXPECT_EQ(again.entries, history.entries);
  EXPECT_EQ(again.tableEntries, history.tableEntries);
  again.add("http://table4.example.com/", "");
  EXPECT_EQ(again.entries.front(), (StreamHistory::Entry{"http://table4.example.com/", "table4.example.com"}));
  EXPECT_EQ(again.tableEntries.size(), 4u);
}

// Fifty shares in ten seconds: one announcement, the last station played
// once the shares stop, the player's own list untouched.
TEST_F(TableStreamTest, ABurstOfSharesIsAnnouncedOnceAndPlaysItsLastStation) {
  atBobsTable();
  history.add("http://mine.example.com/", "Mine");
  std::string last;
  for (int i = 0; i < 50; ++i) {
    last = "http://flood" + std::to_string(i) + ".example.com/";
    server.set(last, i == 49 ? playing() : Reply{.hangs = true});
    tableShares(last);
    frame(0.2);
  }
  EXPECT_EQ(heard(), Strings{phrase("platform.table_stream", {Arg("name", "Bob")})});
  frame(5);
  EXPECT_EQ(player.url(), last);
  EXPECT_TRUE(ctx.tableStreamPlaying);
  ASSERT_TRUE(frameUntilHeard(phrase("platform.stream_playing", {Arg("name", "flood49.example.com")})));
  EXPECT_EQ(history.entries, (std::vector<StreamHistory::Entry>{{"http://mine.example.com/", "Mine"}}));
  EXPECT_LE(history.tableEntries.size(), StreamHistory::kMaxTableEntries);
  for (std::string const& line : heardSoFar) EXPECT_NE(line, phrase("platform.table_stream", {Arg("name", "Bob")}));
}

// The table's radio stopping is said while its station still plays, after
// it ended, and over the player's own station.
TEST_F(TableStreamTest, EveryoneHearsTheTablesRadioStop) {
  atBobsTable();
  std::string const url = "http://radio.example.com/live";
  Strings const stopped{phrase("platform.table_stream_stopped", {Arg("name", "Bob")})};
  for (char const* what : {"playing", "ended", "own station"}) {
    std::string const mine = "http://mine.example.com/";
    server.set(url, Reply{.hangs = true});
    server.set(mine, Reply{.hangs = true});
    frame(6);
    tableShares(url);
    if (std::string(what) == "ended") player.stop();
    if (std::string(what) == "own station") {
      player.play(mine);
      ctx.tableStreamPlaying = false;
    }
    heard();
    // The frame runs before the event is said, as on the casino's screens.
    receive({{"t", "table_stream_stop"}, {"by", "Bob"}});
    frame();
    share(url, true);
    EXPECT_EQ(heard(), stopped) << what;
    EXPECT_FALSE(ctx.tableStreamPlaying) << what;
    EXPECT_EQ(player.running(), std::string(what) == "own station") << what;
  }
  player.stop();
}

TEST_F(TableStreamTest, APrivateStationIsNeitherAnnouncedNorPlayed) {
  for (char const* url : {"http://192.168.1.5/stream", "http://nas.local/radio", "http://127.1/"}) {
    share(url);
    share(url, true);
    EXPECT_EQ(heard(), Strings{}) << url;
    EXPECT_FALSE(player.running());
    EXPECT_FALSE(ctx.tableStreamPlaying);
  }
  EXPECT_TRUE(history.entries.empty());
}

TEST_F(TableStreamTest, APlaylistLeadingToAPrivateAddressIsNotFollowed) {
  std::string const url = "http://radio.example.com/list.m3u";
  server.set(url, Reply{.contentType = "audio/x-mpegurl", .body = "http://10.0.0.2/secret\n"});
  server.set("http://10.0.0.2/secret", Reply{.hangs = true});
  share(url);
  for (int i = 0; i < 200 && player.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(server.opened(), Strings{url});
  StreamPlayer::Event event;
  ASSERT_TRUE(player.nextEvent(event));
  EXPECT_EQ(event.kind, StreamPlayer::Event::Failed);
  EXPECT_EQ(event.text, "refused");
}

TEST_F(TableStreamTest, TheStopKeyOfTheTablesHostStopsTheSharedStationForEveryone) {
  std::string const url = "http://radio.example.com/live";
  server.set(url, Reply{.hangs = true});
  signIn("Ann");
  for (char const* host : {"ANN", "Bob"}) {
    receive({{"t", "table"}, {"id", 4}, {"game", "poker"}, {"host", host}, {"players", {"Ann", "Bob"}}});
    receive({{"t", "table_stream"}, {"by", host}, {"url", url}});
    frame(6);  // apart from the last share, which started a burst
    share(url);
    heard();
    transport.sent.clear();
    press(actions::StreamStop);
    if (std::string(host) == "ANN") {
      // The station stops when the server says the table's stream ended.
      EXPECT_EQ(sentTypes(), Strings{"table_stream_stop"});
      EXPECT_TRUE(player.running());
      EXPECT_EQ(heard(), Strings{});
    } else {
      EXPECT_TRUE(transport.sent.empty());
      EXPECT_FALSE(player.running());
      EXPECT_FALSE(ctx.tableStreamPlaying);
      EXPECT_EQ(heard(), Strings{phrase("platform.stream_stopped")});
      auto const& kept = ctx.speech->history.entries;
      ASSERT_FALSE(kept.empty());
      EXPECT_EQ(kept.back().text, phrase("platform.stream_stopped")) << "the stop kept in the history";
    }
    player.stop();
    receive({{"t", "table_left"}});
  }
}

}  // namespace
}  // namespace orv::test
