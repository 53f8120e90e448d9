// Voice chat end to end: SDL's disk driver plays a recorded sweep into the
// microphone, the core encodes and sends it over a real WebSocket to the
// scripted game server, whose echo member at the table sends it back under
// its own name; the core decodes it into that member's stream, places it
// and mixes it, and SDL's disk driver writes what is played to a file. What
// comes out must be the sweep (by correlation: Opus keeps the sound, not
// the samples).

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <thread>

#include "api/api_instance.h"
#include "net/online_client.h"
#include "support/server/game_server.h"
#include "support/server/server_link.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 48000;

// Two seconds rising from 300 to 1500 Hz.
std::vector<float> sweep() {
  std::vector<float> out(2 * kRate);
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double const hz = 300.0 + 1200.0 * static_cast<double>(i) / static_cast<double>(out.size());
    phase += 2.0 * std::numbers::pi * hz / kRate;
    out[i] = static_cast<float>(0.5 * std::sin(phase));
  }
  return out;
}

void writeRaw(std::filesystem::path const& path, std::vector<float> const& samples) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<char const*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
}

// The played stereo file as mono.
std::vector<float> readPlayed(std::filesystem::path const& path) {
  std::string const bytes = readFile(path);
  std::vector<float> stereo(bytes.size() / sizeof(float));
  std::memcpy(stereo.data(), bytes.data(), stereo.size() * sizeof(float));
  std::vector<float> mono(stereo.size() / 2);
  for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = stereo[2 * i] + stereo[2 * i + 1];
  return mono;
}

// The best normalised correlation of a piece of the reference with what was
// heard, each piece searched over everything heard from where sound was
// first heard: a loaded machine may drop or delay bursts of voice frames on
// the way, which moves the rest of the sweep by an amount no fixed window
// can know, and the sweep is heard when one piece comes through whole.
double bestCorrelation(std::vector<float> const& heard, std::vector<float> const& reference) {
  std::size_t onset = 0;
  while (onset < heard.size() && std::fabs(heard[onset]) < 0.02f) ++onset;
  // A tenth of a second: long enough that no other stretch of the sweep
  // correlates with it, short enough to fit between two dropped bursts.
  std::size_t const length = kRate / 10;
  double best = 0.0;
  for (std::size_t from = kRate / 10; from + length <= 3 * kRate / 2; from += kRate / 5) {
    float b = 0;
    for (std::size_t i = 0; i < length; ++i) b += reference[from + i] * reference[from + i];
    // Every third sample of the shift: off by one and a half, the highest
    // tone searched still correlates at 0.96.
    for (std::size_t shift = onset; shift + length <= heard.size(); shift += 3) {
      float sum = 0, a = 0;
      for (std::size_t i = 0; i < length; ++i) {
        float const x = heard[shift + i];
        sum += x * reference[from + i];
        a += x * x;
      }
      if (a > 0 && b > 0) best = std::max(best, static_cast<double>(sum) / std::sqrt(static_cast<double>(a) * b));
    }
  }
  return best;
}

// The disk driver and its files, for the one core of this test process.
class Files {
 public:
  Files() {
    writeRaw(dir / "microphone.raw", sweep());
    if (char const* driver = std::getenv("SDL_AUDIODRIVER")) driver_ = driver;
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", (dir / "microphone.raw").c_str(), 1);
    ::setenv("SDL_DISKAUDIOFILE", (dir / "played.raw").c_str(), 1);
  }
  ~Files() {
    ::setenv("SDL_AUDIODRIVER", driver_.c_str(), 1);
    ::unsetenv("SDL_DISKAUDIOFILEIN");
    ::unsetenv("SDL_DISKAUDIOFILE");
  }
  TempDir dir;

 private:
  std::string driver_ = "dummy";
};

class VoiceEcho : public ::testing::Test {
 protected:
  net::OnlineClient& online() { return *host.handle()->online; }
  void pump() {
    host.tick(0.005);
    std::this_thread::sleep_for(5ms);
  }
  bool until(std::function<bool()> const& done) { return server.waitFor(done, 10s, [this] { pump(); }); }

  Files files;  // before the core: SDL reads its driver when the core starts
  GameServer server;
  TestHost host;
  ServerLink link{host, server};
};

TEST_F(VoiceEcho, TheEchoedVoiceIsHeardAsTheSweepThatWasSpoken) {
  server.addAccount("Me", "secret");
  online().connect("en");
  ASSERT_TRUE(until([&] { return online().status == net::Status::Connected; }));
  online().login("Me", "secret", false);
  ASSERT_TRUE(until([&] { return online().loggedIn; }));
  online().createTable("poker", 8, false);
  ASSERT_TRUE(until([&] { return online().atTable; }));
  // The echo member sits down: the table as the server now tells it.
  server.setEcho(1, true, "Echo");
  server.send({{"t", "table"}, {"id", online().table.id}, {"game", "poker"}, {"host", "Me"},
               {"players", {"Me", "Echo"}}, {"spectators", nlohmann::json::array()}, {"max", 8},
               {"private", false}, {"playing", false}, {"code", ""}});
  VoiceChat& voice = *host.handle()->voice;
  ASSERT_TRUE(until([&] { return voice.inTheRoom("Echo"); }));

  orv_voice_toggle_mic(host.handle());
  ASSERT_TRUE(voice.micOpen.load());
  // The sweep lasts 2 s, three quarters of it sent however long a loaded
  // machine takes to capture it; then a little more for the way back.
  EXPECT_TRUE(server.waitFor([&] { return host.callsOf("net_send_binary").size() > 150; }, 30s, [this] { pump(); }))
      << host.callsOf("net_send_binary").size() << " voice frames sent";
  auto const end = std::chrono::steady_clock::now() + 600ms;
  while (std::chrono::steady_clock::now() < end) pump();
  orv_voice_toggle_mic(host.handle());

  auto const heard = readPlayed(files.dir / "played.raw");
  ASSERT_GT(heard.size(), static_cast<std::size_t>(kRate));
  // The sanitized builds run the voice's threads many times slower than
  // its real time, so that on a loaded machine whole stretches arrive too
  // late to be played: there the voice must come back and be heard, and
  // the normal build checks that it is the sweep.
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](float s) { return std::fabs(s) > 0.02f; }))
      << "the echo was never heard";
  if (ORV_SANITIZED) return;
  double const c = bestCorrelation(heard, sweep());
  EXPECT_GT(c, 0.8);
  RecordProperty("correlation", std::to_string(c));
}

}  // namespace
}  // namespace orv::test
