// A quit signal whose clean way out hangs still ends the program, putting
// the terminal back through the last resort first. Each case runs in a
// child process, which the signals end.

#include "quit_signals.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace orv::shell {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int lastResortPipe = -1;
void lastResort() { [[maybe_unused]] ssize_t n = ::write(lastResortPipe, "r", 1); }

TEST(QuitSignals, AWayOutThatHangsIsCutShortAfterTheGraceOrAtASecondSignal) {
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer defers a signal's handler to its next safe point; the
  // second signal then never cuts the hanging way out short.
  GTEST_SKIP() << "ThreadSanitizer defers the signal handlers this test times";
#endif
  struct Case {
    int signals;
    Clock::duration atLeast, atMost;
  };
  for (Case const& c : {Case{1, 1500ms, 5s}, Case{2, 0ms, 1s}}) {
    SCOPED_TRACE(c.signals);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    auto const start = Clock::now();
    pid_t const child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      lastResortPipe = fds[1];
      QuitSignals signals(&lastResort);
      for (int i = 0; i < c.signals; ++i) ::raise(SIGTERM);
      // The main loop would now see signals.fd(); this one hangs instead.
      for (;;) ::pause();
    }
    ::close(fds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    auto const took = Clock::now() - start;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_GE(took, c.atLeast);
    EXPECT_LT(took, c.atMost);
    char byte = 0;
    EXPECT_EQ(::read(fds[0], &byte, 1), 1) << "the last resort ran";
    ::close(fds[0]);
  }
}

TEST(QuitSignals, ASignalMakesThePipeReadable) {
  QuitSignals signals;
  EXPECT_FALSE(signals.raised());
  ::raise(SIGHUP);
  EXPECT_TRUE(signals.raised());
  ::alarm(0);  // the grace alarm of this process is not wanted here
}

TEST(QuitSignals, SigquitEndsTheProgramLikeTheOthers) {
  // Not its default, a core dump that leaves the terminal raw.
  QuitSignals signals;
  ::raise(SIGQUIT);
  EXPECT_TRUE(signals.raised());
  ::alarm(0);
}

}  // namespace
}  // namespace orv::shell
