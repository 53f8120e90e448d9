// The station a table shares: started only from a public host, every
// playlist it leads through held to the same test, stopped only when it is
// the very station the table started.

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

  FakeServer server;
  StreamPlayer player{audio, server.factory(), nullptr};
  StreamHistory history;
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
  ASSERT_FALSE(history.entries.empty());
  EXPECT_EQ(history.entries[0], (std::pair<std::string, std::string>{url, ""}));

  // A stop for another station changes nothing and says nothing.
  share("http://other.example.com/", true);
  EXPECT_EQ(heard(), Strings{});
  EXPECT_TRUE(player.running());

  share(url, true);
  EXPECT_EQ(heard(), Strings{phrase("platform.table_stream_stopped", {Arg("name", "Bob")})});
  EXPECT_FALSE(player.running());
  EXPECT_FALSE(ctx.tableStreamPlaying);

  share(url, false, true);
  EXPECT_EQ(heard(), Strings{phrase("platform.table_stream_me", {Arg("name", "Bob")})});
}

TEST_F(TableStreamTest, APrivateStationIsNeitherAnnouncedNorPlayed) {
  for (char const* url : {"http://192.168.1.5/stream", "http://nas.local/radio", "http://127.1/"}) {
    share(url);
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
    }
    player.stop();
    receive({{"t", "table_left"}});
  }
}

}  // namespace
}  // namespace orv::test
