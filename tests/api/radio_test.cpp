// Internet radio through the host interface: a test host whose downloads
// serve stations from memory on threads of their own (as a host's network
// thread would) and whose AAC decoder is a simple stand-in; the core plays,
// names and stops stations, remembers them, and says what happened.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/api_instance.h"
#include "failing_allocation.h"
#include "frame/input.h"
#include "streams/stream_history.h"
#include "streams/stream_player.h"
#include "support/radio_audio.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;
using orv::test::TestHostOptions;
using namespace std::chrono_literals;

// What FakeRadio serves for one address. Left at its defaults, a station answers as MP3, sends no
// bytes and ends.
struct Station {
  bool responds = true;  // false: only an end, as for a failed request
  bool answers = true;   // false: nothing at all until cancelled, as a slow server
  std::string contentType = "audio/mpeg";
  // Sent with the response. When it is empty the player names the station by the host part of its
  // address.
  std::string name;
  // Has to equal the interval at which the body was interleaved with metadata, or the player would
  // take titles for sound and sound for titles.
  int metaint = 0;
  std::string body;
  bool endless = false;  // after the body, nothing more until cancelled
};

// The host's side of the downloads and of AAC decoding.
class FakeRadio {
 public:
  // The callbacks are static and ignore their context argument, so they find the radio through
  // current. One radio can exist at a time.
  FakeRadio() { current = this; }
  ~FakeRadio() {
    // The sending threads use the members and the host's handle, so they are joined before
    // anything here goes away.
    stopAll();
    current = nullptr;
  }

  void add(std::string const& url, Station station) { stations_[url] = std::move(station); }

  // Callbacks for the host table.
  static void start(void*, int id, char const* url) { current->serve(id, url); }
  // Just notes the id. The sending thread sees it through cancelled() and stops by itself, so the
  // caller does not wait for it.
  static void cancel(void*, int id) {
    std::lock_guard lock(current->mutex_);
    current->cancels_.push_back(id);
  }
  // Each compressed byte becomes one mono sample at 22050 Hz.
  static int feed(void*, int id, void const* data, int length) {
    auto const* bytes = static_cast<unsigned char const*>(data);
    std::vector<float> pcm;
    // Maps a byte around 128 to a sample around 0, from -0.5 to just below 0.5: the byte 0x90 is
    // 144 and becomes 16 / 256 = 0.0625.
    for (int i = 0; i < length; ++i) pcm.push_back((static_cast<float>(bytes[i]) - 128.0f) / 256.0f);
    // Called within the feed and on its thread, as the bridge requires of output it is to collect.
    // With one channel, length is also the number of frames.
    orv_aac_output(current->handle, id, pcm.data(), length, 22050, 1);
    return 1;
  }

  std::vector<int> started() {
    std::lock_guard lock(mutex_);
    return started_;
  }
  std::vector<int> cancels() {
    std::lock_guard lock(mutex_);
    return cancels_;
  }

  // Set by makeHost once the host exists. The sending threads and feed pass it with their events,
  // so no station may be played before that.
  orv_handle* handle = nullptr;

 private:
  void serve(int id, std::string const& url) {
    std::lock_guard lock(mutex_);
    started_.push_back(id);
    auto const found = stations_.find(url);
    // An address nobody added behaves like a failed request: it gets an end and no response.
    Station const station = found == stations_.end() ? Station{.responds = false} : found->second;
    // The thread gets its own copy of the station and the callback returns at once, so the events
    // come from another thread than the one that asked. The thread is kept to be joined in
    // stopAll.
    threads_.emplace_back([this, id, station] { send(id, station); });
  }

  bool cancelled(int id) {
    std::lock_guard lock(mutex_);
    // stopping_ counts as a cancel for every id, so that stations waiting for one also finish when
    // the radio is destroyed.
    return stopping_ || std::count(cancels_.begin(), cancels_.end(), id) > 0;
  }

  void send(int id, Station const& s) {
    if (!s.answers) {
      while (!cancelled(id)) std::this_thread::sleep_for(5ms);
      return;
    }
    if (!s.responds) {
      orv_stream_end(handle, id);
      return;
    }
    orv_stream_response(handle, id, 200, s.contentType.c_str(), s.name.c_str(), s.metaint);
    // Sends pieces of at most 4096 bytes: a body of 10000 goes out as 4096, 4096 and 1808. The
    // cancel is looked at before each piece.
    for (std::size_t at = 0; at < s.body.size() && !cancelled(id); at += 4096) {
      std::size_t const n = std::min<std::size_t>(4096, s.body.size() - at);
      orv_stream_data(handle, id, s.body.data() + at, static_cast<int>(n));
      std::this_thread::sleep_for(2ms);
    }
    if (s.endless) {
      while (!cancelled(id)) std::this_thread::sleep_for(5ms);
    } else {
      orv_stream_end(handle, id);
    }
  }

  void stopAll() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    // Joined after the lock is released, because the threads take the same mutex in cancelled()
    // and could otherwise not finish.
    for (std::thread& t : threads_) t.join();
  }

  static inline FakeRadio* current = nullptr;
  std::map<std::string, Station> stations_;
  std::mutex mutex_;
  std::vector<int> started_;
  std::vector<int> cancels_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

// Each test makes its one host first.
class Radio : public ::testing::Test {
 protected:
  // Runs before the members are destroyed. streams is NULL in the test that takes a download
  // callback away, hence the check.
  void TearDown() override {
    // The player's thread goes before the host's threads.
    if (host_ && host_->handle()->streams) host_->handle()->streams->stop();
  }

  // A host with the fake radio; `edit` may take callbacks away.
  void makeHost(std::function<void(orv_host&)> edit = {}, TestHostOptions options = {}) {
    // edit comes last, so it can take away a callback that was just put in.
    options.edit = [edit](orv_host& table) {
      table.stream_start = FakeRadio::start;
      table.stream_cancel = FakeRadio::cancel;
      table.aac_create = [](void*, int) { return 1; };
      table.aac_feed = FakeRadio::feed;
      if (edit) edit(table);
    };
    host_ = std::make_unique<TestHost>(std::move(options));
    // The handle exists from here on, and FakeRadio needs it before the first station is played.
    radio.handle = h();
  }

  orv_handle* h() const { return host_->handle(); }
  TestHost& host() { return *host_; }
  // Gives the expected text from the same phrases the player uses, with {name} filled in (6
  // characters long), so the tests do not depend on the wording.
  std::string phrase(char const* key, std::string const& name = {}) {
    std::string text = orv_phrase(h(), key);
    if (auto at = text.find("{name}"); at != std::string::npos) text.replace(at, 6, name);
    return text;
  }
  // Looks for an utterance that equals the text as a whole, among those the host has recorded so
  // far.
  bool said(std::string const& text) {
    auto const spoken = host_->textsOf("speak");
    return std::find(spoken.begin(), spoken.end(), text) != spoken.end();
  }
  // Runs frames in real time, as the host's timer does, for at most 20
  // seconds or until `done` holds.
  bool runUntil(std::function<bool()> const& done) {
    auto const limit = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      // Host time moves on by 0.01 seconds while the thread sleeps 10 ms, which keeps frames and
      // the player's own threads roughly in step. Speech and the player's news reach the host
      // through these frames.
      host_->tick(0.01);
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }
  bool waitToSay(std::string const& text) {
    return runUntil([&] { return said(text); });
  }
  std::string mp3(double seconds) { return orv::test::makeMp3(dir.path(), 44100, 2, seconds); }

  orv::test::TempDir dir;
  FakeRadio radio;  // outlives the host's player threads

 private:
  // Declared last and so destroyed first, while radio and dir still exist.
  std::unique_ptr<TestHost> host_;
};

TEST_F(Radio, PlaysAStationNamesItAndRemembersItsName) {
  makeHost();
  radio.add("http://radio.test/live",
            {.name = "Test FM",
             .metaint = 16000,
             .body = orv::test::withMetadata(mp3(6), 16000, {"StreamTitle='First song';"}),
             .endless = true});
  // 1 says that the address was accepted, not that it plays; connecting goes on in the background.
  ASSERT_EQ(orv_stream_play(h(), "http://radio.test/live", 0), 1);
  EXPECT_EQ(orv_stream_history_count(h()), 0) << "remembered once it plays";

  ASSERT_TRUE(waitToSay(phrase("platform.stream_playing", "Test FM")));
  ASSERT_EQ(orv_stream_history_count(h()), 1);
  EXPECT_STREQ(orv_stream_history_url(h(), 0), "http://radio.test/live");
  EXPECT_STREQ(orv_stream_history_name(h(), 0), "Test FM");
  orv::StreamPlayer& player = *h()->streams;
  // The song title comes from the metadata inside the body, not from the response, so it may turn
  // up later than the station's name and needs a wait of its own.
  ASSERT_TRUE(runUntil([&] { return player.title() == "First song"; }));
  // pcm() may still be NULL before the decoder has delivered, so it is tested before its ring is
  // read.
  ASSERT_TRUE(runUntil([&] { return player.pcm() && player.pcm()->ring.readable() > 0; }));
  EXPECT_NE(host().log().find("stream: playing \"Test FM\" http://radio.test/live"), std::string::npos);

  host().press(orv::actions::StreamStop);
  EXPECT_FALSE(player.running());
  EXPECT_EQ(radio.started(), std::vector<int>{1});
  EXPECT_EQ(radio.cancels(), std::vector<int>{1}) << "one cancel for the one download";
  // A few more frames, in which a second cancel would show if the player sent one late.
  host().tick(0.02, 5);
  EXPECT_EQ(radio.cancels(), std::vector<int>{1});
}

// A station may take many seconds to answer: the player hears that it is
// connecting, then and when asking what plays.
TEST_F(Radio, AStationThatHasNotAnsweredYetIsSaidToBeConnecting) {
  makeHost();
  radio.add("http://radio.test/slow", {.answers = false});
  ASSERT_EQ(orv_stream_play(h(), "http://radio.test/slow", 0), 1);
  // No response has come, so the station's own name is unknown and the host part of the address
  // stands in for it.
  std::string const connecting = phrase("platform.stream_connecting", "radio.test");
  ASSERT_TRUE(waitToSay(connecting));
  host().press(orv::actions::StreamTitle);
  host().tick(0.01, 5);
  auto const spoken = host().textsOf("speak");
  // Said once when the connecting started and once for the key.
  EXPECT_EQ(std::count(spoken.begin(), spoken.end(), connecting), 2);
  EXPECT_FALSE(said(phrase("platform.stream_no_title", "radio.test")));
}

TEST_F(Radio, AacIsDecodedByTheHost) {
  makeHost();
  radio.add("http://radio.test/aac", {.contentType = "audio/aacp", .body = std::string(200000, '\x90'), .endless = true});
  ASSERT_EQ(orv_stream_play(h(), "http://radio.test/aac", 0), 1);
  ASSERT_TRUE(waitToSay(phrase("platform.stream_playing", "radio.test")));
  // The rate and channel count in the log are the ones FakeRadio::feed reported with its samples,
  // not something read from the bytes.
  EXPECT_NE(host().log().find("stream: playing (AAC, 22050 Hz, 1 channels) \"radio.test\""), std::string::npos);
}

TEST_F(Radio, WithoutTheHostsAacFeedAnAacStationIsUnsupported) {
  // aac_create stays in the table, so the test shows that it is not enough without the feed.
  makeHost([](orv_host& t) { t.aac_feed = nullptr; });
  radio.add("http://radio.test/aac", {.contentType = "audio/aac", .body = std::string(5000, 'a')});
  ASSERT_EQ(orv_stream_play(h(), "http://radio.test/aac", 0), 1);
  EXPECT_TRUE(waitToSay(phrase("platform.stream_unsupported")));
}

TEST_F(Radio, AFailedRequestAndAnEndedStationAreSaid) {
  makeHost();
  ASSERT_EQ(orv_stream_play(h(), "http://radio.test/nowhere", 0), 1);
  EXPECT_TRUE(waitToSay(phrase("platform.stream_unreachable")));
  EXPECT_EQ(orv_stream_history_count(h()), 0) << "an address that never played is not offered again";

  // Half a second of sound and not endless, so the end follows by itself soon after the station
  // has started.
  radio.add("http://radio.test/short", {.body = mp3(0.5)});
  ASSERT_EQ(orv_stream_play(h(), "http://radio.test/short", 0), 1);
  EXPECT_TRUE(waitToSay(phrase("platform.stream_ended")));
  ASSERT_EQ(orv_stream_history_count(h()), 1);
  EXPECT_STREQ(orv_stream_history_name(h(), 0), "radio.test") << "a station without a name is named by its host";
  host().tick(0.02, 5);
  EXPECT_FALSE(h()->streams->running());
  // Compares the ids in order: the failed request and the ended station each appear once in both
  // lists.
  EXPECT_EQ(radio.cancels(), radio.started()) << "each download cancelled once, also after its end";
}

TEST_F(Radio, PlayRefusesWhatItCannotPlayAndChangesNothing) {
  makeHost();
  // The four refusals are a missing handle, a missing address, another scheme and no scheme.
  EXPECT_EQ(orv_stream_play(nullptr, "http://radio.test/a", 0), 0);
  EXPECT_EQ(orv_stream_play(h(), nullptr, 0), 0);
  EXPECT_EQ(orv_stream_play(h(), "ftp://radio.test/a", 0), 0);
  EXPECT_EQ(orv_stream_play(h(), "radio.test/a", 0), 0);
  // Sharing needs an online table.
  EXPECT_EQ(orv_stream_play(h(), "http://radio.test/a", 1), 0);
  EXPECT_EQ(orv_stream_history_count(h()), 0);
  EXPECT_FALSE(h()->streams->running());
  // The refusal comes before the host is asked, so no download was begun and then cancelled.
  EXPECT_TRUE(radio.started().empty());
}

TEST_F(Radio, TheRememberedStationsForTheStreamWindow) {
  TestHostOptions options;
  options.dataFiles["streams.json"] = R"([{"name":"","url":"http://b.test/"},{"name":"A","url":"http://a.test/"}])";
  makeHost({}, options);
  orv::StreamHistory const& history = h()->streamHistory;
  ASSERT_EQ(orv_stream_history_count(h()), 2);
  EXPECT_STREQ(orv_stream_history_url(h(), 0), "http://b.test/");
  EXPECT_STREQ(orv_stream_history_name(h(), 1), "A");
  // One below the first index and one past the last of two entries. Both give an empty text, not
  // NULL.
  for (int bad : {-1, 2}) {
    EXPECT_STREQ(orv_stream_history_url(h(), bad), "");
    EXPECT_STREQ(orv_stream_history_name(h(), bad), "");
  }
  EXPECT_STREQ(orv_stream_history_url(nullptr, 0), "");
  EXPECT_EQ(orv_stream_history_count(nullptr), 0);

  // Playing a remembered address puts it first once it plays, under the
  // name it gives; the address is kept as given.
  radio.add("http://a.test/", {.name = "A", .body = mp3(3), .endless = true});
  // Filed under the address with its spaces and capitals. The station is found just if the core
  // passes the address to the host unchanged.
  radio.add(" HTTP://c.test/ ", {.body = mp3(3), .endless = true});
  ASSERT_EQ(orv_stream_play(h(), "http://a.test/", 0), 1);
  ASSERT_TRUE(waitToSay(phrase("platform.stream_playing", "A")));
  EXPECT_STREQ(orv_stream_history_url(h(), 0), "http://a.test/");
  EXPECT_STREQ(orv_stream_history_name(h(), 0), "A");
  ASSERT_EQ(orv_stream_play(h(), " HTTP://c.test/ ", 0), 1);
  ASSERT_TRUE(waitToSay(phrase("platform.stream_playing", "c.test")));
  EXPECT_STREQ(orv_stream_history_url(h(), 0), " HTTP://c.test/ ");

  orv_stream_history_remove(h(), -1);
  // The list holds three stations now, so 3 is one past the end. Like -1 and the missing handle,
  // it must leave the list as it is.
  orv_stream_history_remove(h(), 3);
  orv_stream_history_remove(nullptr, 0);
  EXPECT_EQ(orv_stream_history_count(h()), 3);
  // Playing has brought the order to c, a, b. Removing index 1 takes a out, and b moves up into
  // its place.
  orv_stream_history_remove(h(), 1);
  ASSERT_EQ(orv_stream_history_count(h()), 2);
  EXPECT_STREQ(orv_stream_history_url(h(), 1), "http://b.test/");

  // The list is saved: a new start reads it back.
  orv::StreamHistory reread;
  reread.load();
  EXPECT_EQ(reread.entries, history.entries);
}

TEST_F(Radio, RemovingAStationWithoutMemoryIsLoggedNotThrown) {
  TestHostOptions options;
  options.dataFiles["streams.json"] = R"([{"name":"A","url":"http://a.test/"}])";
  makeHost({}, options);
  // Armed after makeHost, so that the failure strikes in the removal and not while the host is set
  // up.
  orv::test::failNextAllocation();
  EXPECT_NO_THROW(orv_stream_history_remove(h(), 0));
  EXPECT_FALSE(orv::test::allocationFailureArmed());
  EXPECT_NE(host().log().find("api: orv_stream_history_remove failed: std::bad_alloc"), std::string::npos);
}

TEST_F(Radio, TheStopKeyOffersTheHostsStreamWindowWhenNothingPlays) {
  makeHost();
  host().press(orv::actions::StreamStop);
  // With nothing to stop, the key asks the host for its window, and just once for the one press.
  EXPECT_EQ(host().callsOf("open_stream_window").size(), 1u);
}

TEST_F(Radio, AStreamSharedByTheTableStopsAwayFromTheTable) {
  makeHost();
  radio.add("http://radio.test/live", {.body = mp3(3), .endless = true});
  ASSERT_EQ(orv_stream_play(h(), "http://radio.test/live", 0), 1);
  host().tick(0.02, 5);
  EXPECT_TRUE(h()->streams->running()) << "a station played alone goes on";

  // As if the table's host had shared it: without an online table it stops.
  h()->context->tableStreamPlaying = true;
  // One frame is enough: the host compares the flag with the missing table there, stops the player
  // and clears the flag.
  host().tick(0.02);
  EXPECT_FALSE(h()->streams->running());
  EXPECT_FALSE(h()->context->tableStreamPlaying);
  EXPECT_EQ(radio.cancels(), radio.started());
}

TEST_F(Radio, WithoutBothDownloadCallbacksThereIsNoRadio) {
  TestHostOptions options;
  options.dataFiles["streams.json"] = R"([{"name":"A","url":"http://a.test/"}])";
  // stream_start stays in the table. A download that could not be cancelled is of no use, so one
  // missing callback switches the radio off as a whole.
  makeHost([](orv_host& t) { t.stream_cancel = nullptr; }, options);
  EXPECT_EQ(h()->streams, nullptr);
  EXPECT_EQ(h()->context->streams, nullptr);
  EXPECT_EQ(h()->context->streamHistory, nullptr);
  EXPECT_FALSE(h()->context->openStreamDialog);
  // The saved file does hold a station, but without a radio the list is not offered and its
  // address is refused below.
  EXPECT_EQ(orv_stream_history_count(h()), 0);
  EXPECT_EQ(orv_stream_play(h(), "http://a.test/", 0), 0);

  host().press(orv::actions::StreamStop);
  host().tick();
  EXPECT_TRUE(host().callsOf("open_stream_window").empty());
  // The key still gets an answer: a spoken text takes the place of the window the host is not
  // asked for.
  EXPECT_TRUE(said(phrase("platform.online_unavailable")));
}

}  // namespace
