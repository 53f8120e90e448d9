#pragma once
// What the fuzz targets share: a private folder for the program's files, a
// core context over a silent audio engine and a speech queue that speaks
// into nothing, the real phrases, and small helpers. No GoogleTest: a
// property that fails aborts, so that libFuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_engine.h"
#include "base/lang.h"
#include "base/settings.h"
#include "base/storage.h"
#include "frame/context.h"
#include "net/online_client.h"
#include "net/transport.h"
#include "speech/speech.h"
#include "speech/speech_output.h"
#include "support/silent_output.h"

namespace orv::fuzz {

// Aborts with the condition's text when it fails.
#define ORV_FUZZ_CHECK(cond)                                         \
  do {                                                               \
    if (!(cond)) ::orv::fuzz::fail(#cond, __FILE__, __LINE__);       \
  } while (0)
[[noreturn]] void fail(char const* what, char const* file, int line);

// A folder of the target's own below the temporary folder, removed at exit;
// the data folder is "data" in it, the resource folder "app" (its "Lang"
// links to the source tree's phrases). Configures the paths the first time.
std::filesystem::path const& home();

// Writes the bytes as a file, creating its folder.
void writeFile(std::filesystem::path const& path, std::string_view bytes);
std::string readFile(std::filesystem::path const& path);
// Removes every file of the data folder, once every save handed over
// before has been written.
void clearData();

// The input as lines (split on '\n'), each at most `maxLine` bytes and at
// most `maxLines` of them.
std::vector<std::string_view> lines(std::uint8_t const* data, std::size_t size, std::size_t maxLines = 200,
                                    std::size_t maxLine = 4096);

// A transport that keeps what the client sends and lets the target queue
// the server's side.
class FuzzTransport : public net::Transport {
 public:
  void connect(std::string const&, int, std::string const&) override { dropEvents(); }
  void send(std::string const& text) override {
    if (sent.size() < 1000) sent.push_back(text);
  }
  void sendBinary(std::string const&) override {}
  bool sendsBinary() const override { return true; }
  void close() override { dropEvents(); }
  void opened() { pushEvent({0, ""}); }
  void text(std::string_view message) { pushEvent({1, std::string(message)}); }
  std::size_t queued() { return queuedEvents(); }

  std::vector<std::string> sent;
};

// Connects the client through the transport up to the server's welcome;
// signIn goes on to be signed in as "Ann": the online targets' start.
void welcome(FuzzTransport& transport, net::OnlineClient& client);
void signIn(FuzzTransport& transport, net::OnlineClient& client);

// The core's services as the frame sees them, made once per process: an
// audio engine that is never started (sounds load as nothing and end at
// once), speech into nothing, the English phrases, settings and storage.
struct World {
  World();
  ~World();
  // Runs the speech queue until it is empty (callbacks included), bounded.
  void drain();
  // Empties the stack and the deadline, as a screen's owner does at the end.
  void clearScreens();

  AudioEngine audio;
  test::SilentOutput output;
  Speech speech{audio, output};
  Lang lang;
  Settings settings;
  Storage storage;
  Context ctx;
};
World& world();

}  // namespace orv::fuzz
