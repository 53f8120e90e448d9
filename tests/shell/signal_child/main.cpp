// The child process of the tests that stop, continue and signal the
// terminal program. It is a program of its own, started with exec: the test
// process runs other threads (the core that looks phrases up plays audio),
// and a child forked from it may only call async-signal-safe functions
// until it execs. ThreadSanitizer holds to that: in such a child it ignores
// every interceptor, so a signal the child sends itself, or one that comes
// outside a blocking call, is queued for a handler that never runs.
//
//   stops TTY REPORT         keys on TTY in a job of its own; a byte on
//                            REPORT once ready, then after each continue the
//                            number of continues ('0' + n)
//   line job|orphan TTY REPORT
//                            reads a line on TTY in a job of its own, or in a
//                            session of its own (an orphaned process group,
//                            where the system drops a stop); tells on REPORT
//                            what it said and then the line, one a line
//   quit N REPORT            'r' on REPORT, N quit signals (SIGTERM) to
//                            itself, the grace's alarm cleared before each
//                            after the first (so that only a signal can end
//                            it before the grace), then hangs; the last
//                            resort writes 'x'
//   torndown REPORT          'r' on REPORT, one quit signal, the way out
//                            through (the signals' object gone), then hangs
//                            as a slow teardown would
//   steps REPORT             'r' on REPORT, one quit signal, then a way out
//                            of four steps of a second each, each told
//                            done, and the end

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

#include "quit_signals.h"
#include "terminal.h"

namespace {

int report = -1;

void tell(std::string const& text) {
  std::string const line = text + "\n";
  [[maybe_unused]] ssize_t const n = ::write(report, line.data(), line.size());
}

void lastResort() { [[maybe_unused]] ssize_t const n = ::write(report, "x", 1); }

int stops(int tty) {
  ::setpgid(0, 0);  // a job of its own, as a shell starts it
  orv::shell::Terminal terminal(tty, tty);
  [[maybe_unused]] ssize_t n = ::write(report, "r", 1);
  // Each continue the game loop would see is told once it has come. The
  // wait is short, as the game loop's is: ThreadSanitizer defers a signal
  // that comes just outside a blocking call to the next call it watches,
  // and pause() would never make one.
  unsigned told = 0;
  for (;;) {
    ::poll(nullptr, 0, 20);
    unsigned const continued = orv::shell::Terminal::continuedCount();
    if (continued == told) continue;
    told = continued;
    char const count = static_cast<char>('0' + continued);
    n = ::write(report, &count, 1);
  }
}

int line(bool orphaned, int tty) {
  if (orphaned)
    ::setsid();
  else
    ::setpgid(0, 0);
  orv::shell::Terminal terminal(tty, tty);
  terminal.setLineVoice({tell, "space", "end"});
  tell("line: " + terminal.readLine("Name: ", false, -1).value_or("(none)"));
  return 0;
}

int quit(int signals) {
  orv::shell::QuitSignals quitSignals(&lastResort);
  [[maybe_unused]] ssize_t const n = ::write(report, "r", 1);
  for (int i = 0; i < signals; ++i) {
    if (i > 0) ::alarm(0);
    ::raise(SIGTERM);
  }
  // The main loop would now see quitSignals.fd(); this one hangs instead.
  for (;;) ::pause();
}

int torndown() {
  {
    orv::shell::QuitSignals quitSignals(&lastResort);
    [[maybe_unused]] ssize_t const n = ::write(report, "r", 1);
    ::raise(SIGTERM);
  }
  for (;;) ::pause();
}

int steps() {
  orv::shell::QuitSignals quitSignals(&lastResort);
  [[maybe_unused]] ssize_t const n = ::write(report, "r", 1);
  ::raise(SIGTERM);
  for (int i = 0; i < 4; ++i) {
    ::sleep(1);
    quitSignals.stepDone();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view const role = argc > 1 ? argv[1] : "";
  if (role == "stops" && argc == 4) {
    report = std::atoi(argv[3]);
    return stops(std::atoi(argv[2]));
  }
  if (role == "line" && argc == 5) {
    report = std::atoi(argv[4]);
    return line(std::string_view(argv[2]) == "orphan", std::atoi(argv[3]));
  }
  if (role == "quit" && argc == 4) {
    report = std::atoi(argv[3]);
    return quit(std::atoi(argv[2]));
  }
  if (role == "steps" && argc == 3) {
    report = std::atoi(argv[2]);
    return steps();
  }
  if (role == "torndown" && argc == 3) {
    report = std::atoi(argv[2]);
    return torndown();
  }
  return 2;
}
