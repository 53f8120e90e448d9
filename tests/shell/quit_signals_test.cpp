// A quit signal whose clean way out hangs still ends the program, putting
// the terminal back through the last resort first. Each case runs in a
// child program, which the signals end.

#include "quit_signals.h"
#include "signal_child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace orv::shell {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(QuitSignals, AWayOutThatHangsIsCutShortAfterTheGraceOrAtASecondSignal) {
  // A child whose way out is never cut short hangs, and the test with it.
  // With two signals the child clears the grace's alarm before the second,
  // so that only the signal can end it.
  struct Case {
    int signals;
    Clock::duration atLeast;
  };
  for (Case const& c : {Case{1, 1500ms}, Case{2, 0ms}}) {
    SCOPED_TRACE(c.signals);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t const child = test::startSignalChild({"quit", std::to_string(c.signals), std::to_string(fds[1])});
    ASSERT_GT(child, 0);
    ::close(fds[1]);
    // Timed from the child's signals on, not from its start.
    char byte = 0;
    ASSERT_EQ(::read(fds[0], &byte, 1), 1);
    auto const start = Clock::now();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    auto const took = Clock::now() - start;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_GE(took, c.atLeast);
    EXPECT_EQ(::read(fds[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'x') << "the last resort ran";
    ::close(fds[0]);
  }
}

// How a child that quits once ends: its exit status, and whether the last
// resort ran.
struct QuitEnd {
  int status = -1;
  bool lastResort = false;
};
QuitEnd quitOnce(char const* role) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t const child = test::startSignalChild({role, std::to_string(fds[1])});
  ::close(fds[1]);
  QuitEnd end;
  char byte = 0;
  if (child > 0 && ::read(fds[0], &byte, 1) == 1) {
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) end.status = WEXITSTATUS(status);
    end.lastResort = ::read(fds[0], &byte, 1) == 1 && byte == 'x';
  }
  ::close(fds[0]);
  return end;
}

// The grace may run out after the way out is through, in a teardown that is
// only slow (a sanitizer's heap check on a busy machine): the quit the
// player asked for still ends cleanly.
TEST(QuitSignals, AGraceThatRunsOutAfterTheWayOutEndsCleanly) {
  QuitEnd const end = quitOnce("torndown");
  EXPECT_EQ(end.status, 0);
  EXPECT_TRUE(end.lastResort);
}

// A way out that is slow on a starved machine but keeps getting its steps
// done is never cut short: the grace runs from the last step.
TEST(QuitSignals, EachStepOfTheWayOutRenewsTheGrace) {
  QuitEnd const end = quitOnce("steps");
  EXPECT_EQ(end.status, 0);
  EXPECT_FALSE(end.lastResort);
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
