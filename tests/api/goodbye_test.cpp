// What a host may count on at goodbye: once orv_goodbye has returned, the
// core calls the host no more, from any thread, whatever still arrives from
// the host's own threads and whatever the host calls afterwards. A station
// plays through a playlist and a connection to the game server is open when
// the host says goodbye; a host that frees its context then must be safe.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "api/api_instance.h"
#include "net/online_client.h"
#include "support/radio_audio.h"
#include "support/server/game_server.h"
#include "support/server/server_link.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;

// The host's side of the radio: each download served on a thread of its
// own, as a host's network thread does; the playlist names the audio, which
// comes without end until the core cancels it or the test ends it.
class StationHost {
 public:
  StationHost(TestHost& host, std::string audio) : host_(host), audio_(std::move(audio)) {
    host.onStreamStart = [this](int id, std::string const& url) {
      std::lock_guard lock(mutex_);
      threads_.emplace_back([this, id, url] { serve(id, url); });
    };
    host.onStreamCancel = [this](int id) {
      std::lock_guard lock(mutex_);
      cancelled_.insert(id);
    };
  }
  ~StationHost() { join(); }

  // Every download the core still reads ends, as when the station goes off
  // the air.
  void endAll() { ending_ = true; }
  void join() {
    ending_ = true;
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads.swap(threads_);
    }
    for (std::thread& t : threads) t.join();
  }
  int audioBytes() const { return audioBytes_.load(); }

 private:
  bool cancelled(int id) {
    std::lock_guard lock(mutex_);
    return cancelled_.count(id) != 0;
  }

  void serve(int id, std::string const& url) {
    orv_handle* h = host_.handle();
    if (url.ends_with(".pls")) {
      std::string const list = "[playlist]\nNumberOfEntries=1\nFile1=http://radio.example/live\n";
      orv_stream_response(h, id, 200, "audio/x-scpls", "", 0);
      orv_stream_data(h, id, list.data(), static_cast<int>(list.size()));
      orv_stream_end(h, id);
      return;
    }
    orv_stream_response(h, id, 200, "audio/mpeg", "Goodbye FM", 0);
    for (std::size_t at = 0; !cancelled(id) && !ending_; at = (at + 4096) % audio_.size()) {
      std::size_t const n = std::min<std::size_t>(4096, audio_.size() - at);
      if (orv_stream_data(h, id, audio_.data() + at, static_cast<int>(n))) audioBytes_ += static_cast<int>(n);
      std::this_thread::sleep_for(2ms);
    }
    orv_stream_end(h, id);
  }

  TestHost& host_;
  std::string const audio_;
  std::mutex mutex_;
  std::vector<std::thread> threads_;
  std::set<int> cancelled_;
  std::atomic<bool> ending_{false};
  std::atomic<int> audioBytes_{0};
};

TEST(Goodbye, NoCallReachesTheHostOnceItHasReturned) {
  TempDir dir;
  GameServer server;
  TestHost host;
  ServerLink link{host, server};
  StationHost stations(host, makeMp3(dir.path(), 44100, 2, 2));
  orv_handle* h = host.handle();
  host.start();
  host.press(ORV_ACTION_ACTIVATE);  // the welcome cut short

  PacedClock clock;
  auto run = [&](std::function<bool()> const& done) {
    return server.waitFor(done, 20s, [&] {
      orv_update(h, clock.step());
      std::this_thread::sleep_for(2ms);
    });
  };
  ASSERT_NE(orv_stream_play(h, "http://radio.example/list.pls", 0), 0);
  h->online->connect("en");
  ASSERT_TRUE(run([&] { return h->online->status == net::Status::Connected; }));
  ASSERT_TRUE(run([&] { return host.callsOf("stream_start").size() == 2 && stations.audioBytes() > 64 * 1024; }))
      << "the station plays through its playlist";

  host.goodbye();
  EXPECT_EQ(host.callsOf("net_close").size(), 1u) << "goodbye said to the server";
  auto const cancels = host.callsOf("stream_cancel");
  EXPECT_EQ(cancels.size(), 2u) << "both downloads cancelled before goodbye returned";

  // What the host's threads still deliver, and what the host still calls,
  // reaches no callback: the station goes off the air, frames run, the host
  // speaks and changes a setting.
  stations.endAll();
  auto const until = std::chrono::steady_clock::now() + 600ms;
  while (std::chrono::steady_clock::now() < until) {
    orv_update(h, 0.02);
    std::this_thread::sleep_for(5ms);
  }
  orv_say(h, "after goodbye");
  orv_set_confirm_quit(h, 0);
  stations.join();
  EXPECT_TRUE(host.lateCalls().empty()) << ::testing::PrintToString(host.lateCalls());
}

// After goodbye nothing of the handle uses the processor: its cards close
// (their mixing threads end with them) and a setter called afterwards opens
// none again, while it still saves.
TEST(Goodbye, TheMixingThreadsEndAndNoCardOpensAgain) {
  TestHost host;
  host.start();
  host.tick(0.01, 3);
  orv_handle* h = host.handle();
  ASSERT_FALSE(h->audio.openCards().empty()) << "a card to close";
  orv_goodbye(h);
  EXPECT_TRUE(h->audio.openCards().empty());
  orv_set_output(h, "");
  orv_update(h, 0.016);
  EXPECT_TRUE(h->audio.openCards().empty());
}

}  // namespace
}  // namespace orv::test
