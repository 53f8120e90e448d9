// Speech through speech-dispatcher against a stand-in server: texts are
// reported once spoken, and a server that stops answering never holds up
// the caller.

#include "speech_out.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "fake_speech_server.h"
#include "support/temp_dir.h"

// libspeechd leaks a short text of glib's when it cannot connect; the
// leak checker of the sanitized build is told so.
extern "C" char const* __lsan_default_suppressions() { return "leak:libglib-2.0.so\n"; }

namespace orv::shell {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::FakeSpeechServer;

void* speechToken(std::size_t n) { return reinterpret_cast<void*>(n); }

// The tokens reported, from whatever thread.
class Reports {
 public:
  std::function<void(void*)> sink() {
    return [this](void* t) {
      std::lock_guard lock(mutex_);
      tokens_.push_back(t);
      changed_.notify_all();
    };
  }
  bool waitFor(std::size_t count, Clock::duration limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return tokens_.size() >= count; });
  }
  std::vector<void*> tokens() {
    std::lock_guard lock(mutex_);
    return tokens_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<void*> tokens_;
};

SpeechOptions const kImpatient{.connectPatience = 300ms, .callPatience = 300ms, .autospawn = false};

TEST(SpeechOut, ReportsEachTextOnceTheServerHasSpokenIt) {
#if defined(__SANITIZE_THREAD__)
  // libspeechd's spd_close cancels its reader thread, which can deadlock
  // ThreadSanitizer's own runtime (its thread registry against its
  // allocator) before any code of ours runs again.
  GTEST_SKIP() << "libspeechd's thread cancellation deadlocks ThreadSanitizer's runtime";
#endif
  test::TempDir dir;
  FakeSpeechServer server(dir / "speechd.sock", FakeSpeechServer::kAnswersAll);
  ASSERT_TRUE(server.listening());
  ::setenv("SPEECHD_ADDRESS", server.address().c_str(), 1);
  Reports reports;
  SpeechOut out(reports.sink(), {.autospawn = false});
  out.connect();
  EXPECT_TRUE(out.speak("Hello.", speechToken(1)));
  out.say("A prompt of the host's own.");
  EXPECT_TRUE(out.speak("World.", speechToken(2)));
  EXPECT_FALSE(out.speak(" \n", speechToken(3)));  // nothing to say, nothing to report
  ASSERT_TRUE(reports.waitFor(2, 10s));
  EXPECT_EQ(reports.tokens(), (std::vector<void*>{speechToken(1), speechToken(2)}));
  EXPECT_EQ(out.check(), SpeechOut::Trouble::None);
}

// A server that never answers hangs the connection itself; one that answers
// the setting up and then goes silent hangs the first text. With a patience
// of an hour, any call that waited on the server would hang the test: every
// call returns, and closing leaves the stuck thread behind. With a short
// one, the hang is noticed and told once.
TEST(SpeechOut, AServerThatStopsAnsweringIsGivenUpWithoutHoldingTheCaller) {
#if defined(__SANITIZE_THREAD__)
  // libspeechd's spd_close cancels its reader thread, which can deadlock
  // ThreadSanitizer's own runtime (its thread registry against its
  // allocator) before any code of ours runs again.
  GTEST_SKIP() << "libspeechd's thread cancellation deadlocks ThreadSanitizer's runtime";
#endif
  for (int answered : {0, 3}) {
    SCOPED_TRACE(answered);
    test::TempDir dir;
    {
      FakeSpeechServer server(dir / "patient.sock", answered);
      ASSERT_TRUE(server.listening());
      ::setenv("SPEECHD_ADDRESS", server.address().c_str(), 1);
      Reports reports;
      SpeechOut patient(reports.sink(), {.connectPatience = 1h, .callPatience = 1h, .autospawn = false});
      patient.connect();
      EXPECT_TRUE(patient.speak("Hello.", speechToken(1)));
      patient.say("A prompt.");
      EXPECT_EQ(patient.check(), SpeechOut::Trouble::None);
      patient.stop();
    }  // the stuck thread is left behind, then freed by the server's end

    FakeSpeechServer server(dir / "speechd.sock", answered);
    ASSERT_TRUE(server.listening());
    ::setenv("SPEECHD_ADDRESS", server.address().c_str(), 1);
    Reports reports;
    std::optional<SpeechOut> out;
    // Calls the server answers get the program's own patience: a loaded
    // machine answering late is no silent server. The silent call is given
    // up all the same.
    out.emplace(reports.sink(), answered == 0 ? kImpatient : SpeechOptions{.autospawn = false});
    out->connect();
    EXPECT_TRUE(out->speak("Hello.", speechToken(1)));
    out->say("A prompt.");
    EXPECT_TRUE(out->speak("World.", speechToken(2)));

    auto const deadline = Clock::now() + 30s;
    SpeechOut::Trouble trouble = SpeechOut::Trouble::None;
    while (trouble == SpeechOut::Trouble::None && Clock::now() < deadline) {
      trouble = out->check();
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(trouble, SpeechOut::Trouble::NotAnswering);
    EXPECT_EQ(out->check(), SpeechOut::Trouble::None);  // told once
    // Both texts are given up, each reported once; later ones are refused.
    EXPECT_EQ(reports.tokens(), (std::vector<void*>{speechToken(1), speechToken(2)}));
    EXPECT_FALSE(out->speak("Again.", speechToken(3)));
    out->stop();
    if (answered > 0) {
      EXPECT_GT(server.commands(), answered);
    }
    out.reset();
    EXPECT_EQ(reports.tokens().size(), 2u);
  }
}

TEST(SpeechOut, WithoutAServerTheTextsAreReportedAndRefused) {
  test::TempDir dir;
  ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + (dir / "nobody.sock").string()).c_str(), 1);
  Reports reports;
  // A missing socket is refused at once: with no deadline to miss, a loaded
  // machine cannot turn the refusal into a server not answering.
  SpeechOut out(reports.sink(), {.connectPatience = 1h, .callPatience = 1h, .autospawn = false});
  out.connect();
  bool const accepted = out.speak("Hello.", speechToken(1));
  // Only a failing test waits this long.
  auto const deadline = Clock::now() + 120s;
  SpeechOut::Trouble trouble = SpeechOut::Trouble::None;
  while (trouble == SpeechOut::Trouble::None && Clock::now() < deadline) {
    trouble = out.check();
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(trouble, SpeechOut::Trouble::Unavailable);
  // The thread that gave up reports what it took after the trouble is
  // told, outside its lock: the report may come a moment after the check.
  std::size_t const owed = accepted ? 1u : 0u;
  reports.waitFor(owed, 120s);
  EXPECT_EQ(reports.tokens().size(), owed);
  EXPECT_FALSE(out.speak("Again.", speechToken(2)));
}

}  // namespace
}  // namespace orv::shell
