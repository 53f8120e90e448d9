// The real orvane speaking through a stand-in speech-dispatcher, played as
// a player without a screen reader would: what a typed line says as keys
// edit it.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "fake_speech_server.h"
#include "orvane_process.h"
#include "support/temp_dir.h"

namespace orv::test {
namespace {

// Waits for `text` (or with `prefix`, a text that starts with it) to be
// spoken at or after `from`; the index after it, or -1 once the program
// has said nothing new for a patience.
int spokenAfter(FakeSpeechServer const& server, std::size_t from, std::string const& text, bool prefix = false) {
  auto quietSince = Clock::now();
  std::size_t seen = from;
  for (;;) {
    std::vector<std::string> const spoken = server.spoken();
    for (std::size_t i = from; i < spoken.size(); ++i)
      if (prefix ? spoken[i].starts_with(text) : spoken[i] == text) return static_cast<int>(i + 1);
    if (spoken.size() > seen) {
      seen = spoken.size();
      quietSince = Clock::now();
    }
    if (Clock::now() - quietSince > kPatience) return -1;
    std::this_thread::sleep_for(10ms);
  }
}

std::string lastSpoken(FakeSpeechServer const& server) {
  std::vector<std::string> const spoken = server.spoken();
  std::string all;
  for (std::string const& s : spoken) all += "[" + s + "] ";
  return all;
}

// Each key of a typed line says what it typed or removed, or where the
// caret came to, one key at a time.
TEST(OrvaneTyping, ATypedLineSaysEachCharacterAndEachRemoval) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "libspeechd's thread cancellation deadlocks ThreadSanitizer's runtime";
#endif
  TempDir home;
  FakeSpeechServer server(home / "speechd.sock", FakeSpeechServer::kAnswersAll);
  ASSERT_TRUE(server.listening());
  Orvane orvane(home.path(), {}, {"SPEECHD_ADDRESS=" + server.address()});
  reachMainMenu(orvane);
  orvane.type("\x1bp");  // Alt+P: a station's address
  ASSERT_TRUE(orvane.waitFor(phrase("platform.stream_address") + ": ")) << orvane.output();
  int at = spokenAfter(server, 0, phrase("platform.stream_address"), true);
  ASSERT_GE(at, 0) << lastSpoken(server);
  struct Step {
    std::string keys;
    std::string heard;
  };
  std::string const space = phrase("platform.line_space");
  Step const steps[] = {
      {"a", "a"},        {"\xc3\xa9", "\xc3\xa9"},  // a character of two bytes
      {" ", space},      {"c", "c"},
      {"\x7f", "c"},                                 // Backspace: what it removed
      {"\x1b[D", space},                             // Left: where the caret came
      {"\x1b[D", "\xc3\xa9"}, {"\x1b[3~", "\xc3\xa9"},  // Delete: what it removed
      {"\x1b[H", "a"},   {"\x1b" "d", "a"},         // Alt+D: the word after the caret
  };
  for (Step const& s : steps) {
    orvane.type(s.keys);
    int const next = spokenAfter(server, static_cast<std::size_t>(at), s.heard);
    ASSERT_GE(next, 0) << "after " << s.keys << " not heard: " << s.heard << "\n" << lastSpoken(server);
    at = next;
  }
  orvane.type("\x1b");
  ASSERT_TRUE(orvane.waitFor(said("platform.stream_cancelled"))) << orvane.output();
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
}

}  // namespace
}  // namespace orv::test
