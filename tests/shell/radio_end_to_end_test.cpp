// Internet radio from end to end: the core with the terminal's radio
// callbacks (libcurl downloads, FAAD2 decoding) plays stations from a radio
// server of the test's own on 127.0.0.1.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "aac_encoder.h"
#include "api/api_instance.h"
#include "frame/input.h"
#include "radio_host.h"
#include "radio_server.h"
#include "streams/stream_player.h"
#include "support/radio_audio.h"
#include "support/test_host.h"

namespace {

using orv::test::RadioServer;
using orv::test::TestHost;
using namespace std::chrono_literals;

// Ties a RadioServer to a TestHost: a test routes an answer, plays its address and ticks the core
// until the expected phrase or state shows. Members are destroyed in reverse order, so host_ goes
// before dir and server, after the destructor's body has stopped the stream.
class RadioEndToEnd : public ::testing::Test {
 protected:
  RadioEndToEnd()
      : host_({.edit = [](orv_host& table) {
          // Rebuilds the table with just these three callbacks and leaves the others empty before
          // addRadioCallbacks adds its own. The right side is built in full before the assignment,
          // so reading table inside it still sees the old values.
          table = {.context = table.context, .speak = table.speak, .show_line = table.show_line};
          orv::shell::addRadioCallbacks(table);
        }}) {
    orv::shell::startRadioHost(h());
  }

  ~RadioEndToEnd() override {
    // The station's thread ends before the server goes.
    if (h()->streams) h()->streams->stop();
  }

  orv_handle* h() const { return host_.handle(); }
  orv::StreamPlayer& player() const { return *h()->streams; }

  // Gives the sentence as the core would say it: the first {name}, six characters long, is
  // replaced by name. A phrase without the placeholder comes back unchanged, so callers may leave
  // name out.
  std::string phrase(char const* key, std::string const& name = {}) {
    std::string text = orv_phrase(h(), key);
    if (auto at = text.find("{name}"); at != std::string::npos) text.replace(at, 6, name);
    return text;
  }
  long timesSaid(std::string const& text) {
    auto const spoken = host_.textsOf("speak");
    return std::count(spoken.begin(), spoken.end(), text);
  }

  // Frames in real time, as the host's timer runs them, until `done` holds;
  // false after 20 seconds.
  bool runUntil(std::function<bool()> const& done) {
    auto const limit = std::chrono::steady_clock::now() + 20s;
    // The condition is tested before the first tick, so one that already holds returns at once.
    // Each round advances the core by 0.01 seconds and sleeps as long, which leaves the download
    // and the server's threads real time to work.
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      host_.tick(0.01);
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }
  // Plays the address and waits until `key` has been said once more.
  bool playAndHear(std::string const& url, char const* key, std::string const& name = {}) {
    long const before = timesSaid(phrase(key, name));
    if (orv_stream_play(h(), url.c_str(), 0) != 1) return false;
    return runUntil([&] { return timesSaid(phrase(key, name)) > before; });
  }
  bool audioFlows() {
    // pcm() may still be null while a station starts, so it is checked before its ring is read.
    return runUntil([&] { return player().pcm() && player().pcm()->ring.readable() > 4096; });
  }

  RadioServer server;
  orv::test::TempDir dir;
  TestHost host_;
};

TEST_F(RadioEndToEnd, AStationPlaysWithItsNameAndChangingTitlesUntilStopped) {
  ASSERT_TRUE(server.listening());
  // At 48000 bytes a second and a title after every 16000, the first title arrives after about a
  // third of a second and the second after two thirds. Then they alternate, so the waits below
  // need no exact timing.
  server.route("/live", {.headers = {"Content-Type: audio/mpeg", "icy-name: Test FM"},
                         .body = orv::test::makeMp3(dir.path(), 44100, 2, 4),
                         .station = true,
                         .metaint = 16000,
                         .titles = {"First song", "Second song"},
                         .bytesPerSecond = 48000});
  ASSERT_TRUE(playAndHear(server.url("/live"), "platform.stream_playing", "Test FM")) << host_.log();
  EXPECT_TRUE(runUntil([&] { return player().title() == "First song"; }));
  EXPECT_TRUE(runUntil([&] { return player().title() == "Second song"; })) << "titles change as they come";
  EXPECT_TRUE(audioFlows());
  EXPECT_STREQ(orv_stream_history_name(h(), 0), "Test FM");

  long const stops = timesSaid(phrase("platform.stream_stopped"));
  host_.press(orv::actions::StreamStop);
  host_.tick();
  EXPECT_EQ(timesSaid(phrase("platform.stream_stopped")), stops + 1);
  EXPECT_FALSE(player().running());
  EXPECT_TRUE(server.waitIdle(3s)) << "the download ends with the station";
}

TEST_F(RadioEndToEnd, PlaylistsLeadToTheirStationAndLiveStreamingPlaylistsAreRefused) {
  std::string const mp3 = orv::test::makeMp3(dir.path(), 44100, 2, 3);
  // No icy-name header here, so the station is announced by its host, 127.0.0.1.
  server.route("/live", {.headers = {"Content-Type: audio/mpeg"}, .body = mp3, .station = true});
  server.route("/listen.pls", {.headers = {"Content-Type: audio/x-scpls"},
                               .body = "[playlist]\nNumberOfEntries=1\nFile1=" + server.url("/live") + "\n"});
  server.route("/listen.m3u", {.headers = {"Content-Type: audio/x-mpegurl"},
                               .body = "#EXTM3U\r\n#EXTINF:-1,Live\r\n" + server.url("/live") + "\r\n"});
  server.route("/hls.m3u8", {.headers = {"Content-Type: application/vnd.apple.mpegurl"},
                             .body = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nsegment1.ts\n"});

  for (char const* list : {"/listen.pls", "/listen.m3u"}) {
    ASSERT_TRUE(playAndHear(server.url(list), "platform.stream_playing", "127.0.0.1")) << list << host_.log();
    EXPECT_TRUE(audioFlows()) << list;
    EXPECT_STREQ(orv_stream_history_url(h(), 0), server.url(list).c_str()) << "the address played is remembered";
  }
  EXPECT_TRUE(playAndHear(server.url("/hls.m3u8"), "platform.stream_unsupported"));
  EXPECT_TRUE(server.waitIdle(3s));
}

// A port on this machine where nothing listens: a connection to it is refused.
int portWithNobody() {
  int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  // Binding port 0 makes the system pick a free port, which getsockname reads back. The socket
  // never listens and is closed again, so just the number is kept; on failure it stays 0, which
  // the caller rules out.
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0) ::close(fd);
  return port;
}

// Each way a station fails is said with its reason and what to do about it;
// only the station that played is remembered, named by its host.
TEST_F(RadioEndToEnd, EachFailureSaysWhyAndOnlyAStationThatPlayedIsRemembered) {
  server.route("/live", {.headers = {"Content-Type: audio/mpeg"},
                         .body = orv::test::makeMp3(dir.path(), 44100, 2, 3),
                         .station = true});
  server.route("/page", {.headers = {"Content-Type: text/html"},
                         .body = "<!DOCTYPE html>\n<html><body><a href=\"/live\">Listen</a></body></html>\n"});
  server.route("/busy", {.status = "HTTP/1.0 503 Service Unavailable", .headers = {"Content-Type: text/plain"},
                         .body = "busy"});
  int const nobody = portWithNobody();
  ASSERT_NE(nobody, 0);
  struct Case {
    std::string url;
    char const* key;
  };
  // The first address has no route, so the server answers 404. The last has no listener behind it,
  // so the connection itself fails and there is no answer to judge.
  Case const cases[] = {
      {server.url("/nothing-here"), "platform.stream_not_found"},
      {server.url("/page"), "platform.stream_not_audio"},
      {server.url("/busy"), "platform.stream_server_error"},
      {"http://127.0.0.1:" + std::to_string(nobody) + "/live", "platform.stream_unreachable"},
  };
  // Played first, so that the history already holds its one entry and a failure that was
  // remembered would show up as an extra one.
  ASSERT_TRUE(playAndHear(server.url("/live"), "platform.stream_playing", "127.0.0.1")) << host_.log();
  for (Case const& c : cases) EXPECT_TRUE(playAndHear(c.url, c.key)) << c.url << "\n" << host_.log();
  ASSERT_EQ(orv_stream_history_count(h()), 1);
  EXPECT_STREQ(orv_stream_history_url(h(), 0), server.url("/live").c_str());
  EXPECT_STREQ(orv_stream_history_name(h(), 0), "127.0.0.1");
  EXPECT_TRUE(server.waitIdle(3s));
}

TEST_F(RadioEndToEnd, AnAacStationIsDecodedByTheTerminal) {
  server.route("/aac", {.headers = {"Content-Type: audio/aacp", "icy-name: AAC Radio"},
                        .body = orv::test::encodeAac(44100, 2, 4),
                        .station = true,
                        .titles = {"Tone"},
                        .bytesPerSecond = 32000});
  ASSERT_TRUE(playAndHear(server.url("/aac"), "platform.stream_playing", "AAC Radio")) << host_.log();
  // The rate and channel count in the log must match the 44100 and 2 given to encodeAac.
  EXPECT_NE(host_.log().find("stream: playing (AAC, 44100 Hz, 2 channels) \"AAC Radio\""), std::string::npos)
      << host_.log();
  EXPECT_TRUE(audioFlows());
  EXPECT_TRUE(runUntil([&] { return player().title() == "Tone"; }));
}

TEST_F(RadioEndToEnd, AStationPlayedForTheTableThatLeadsHomeIsRefusedAloudAndNeverAsked) {
  // The route exists and would answer as audio, so the refusal can't come from a missing page.
  server.route("/admin", {.headers = {"Content-Type: audio/mpeg"}, .body = "secret"});
  long const before = timesSaid(phrase("platform.account_stream_refused"));
  // The table's station, as the core starts it for the sharer, every player
  // there and a newcomer alike.
  player().play("http://localhost:" + std::to_string(server.port()) + "/admin", orv::StreamPlayer::Listeners::Table);
  EXPECT_TRUE(runUntil([&] { return timesSaid(phrase("platform.account_stream_refused")) > before; }))
      << host_.log();
  // The server records what a connection sent once reading ends, even if that was nothing, so the
  // list stays empty only while no request has been taken in.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
