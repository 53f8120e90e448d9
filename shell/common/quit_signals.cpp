#include "quit_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace orv::shell {

namespace {

// How long a quit may take before the process is ended from the handler.
constexpr unsigned kGraceSeconds = 2;

int writeEnd = -1;
void (*lastWords)() = nullptr;
volatile std::sig_atomic_t firstSignal = 0;
// Set once the clean way out is through (the terminal back, speech closed):
// what hangs after it loses the player nothing, so the end is a clean one.
volatile std::sig_atomic_t wayOutDone = 0;
// SIGQUIT too: its default (a core dump) would leave the terminal raw.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

[[noreturn]] void endNow(int signal) {
  if (lastWords) lastWords();
  ::_exit(wayOutDone != 0 ? 0 : 128 + signal);
}

extern "C" void onQuitSignal(int signal) {
  if (firstSignal != 0) endNow(firstSignal);  // asked twice: no more waiting
  firstSignal = signal;
  int const saved = errno;
  char const byte = 1;
  [[maybe_unused]] ssize_t n = ::write(writeEnd, &byte, 1);
  ::alarm(kGraceSeconds);
  errno = saved;
}

extern "C" void onGraceOver(int) {
  if (firstSignal != 0) endNow(firstSignal);  // an alarm of someone else's is no quit
}

}  // namespace

QuitSignals::QuitSignals(void (*lastResort)()) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_ = fds[0];
  writeEnd = fds[1];
  lastWords = lastResort;
  firstSignal = 0;  // a signal an earlier object took is no first one for this one
  wayOutDone = 0;
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) {
    sigaddset(&action.sa_mask, s);  // one handler at a time
  }
  sigaddset(&action.sa_mask, SIGALRM);
  for (int s : kSignals) ::sigaction(s, &action, nullptr);
  action.sa_handler = onGraceOver;
  ::sigaction(SIGALRM, &action, nullptr);
  // A closed output must not kill the program before it restores the terminal.
  std::signal(SIGPIPE, SIG_IGN);
}

QuitSignals::~QuitSignals() {
  // The grace alarm stays set: the rest of the exit may still hang. A slow
  // but sound one (a sanitizer's heap check on a busy machine) may be cut
  // short by it, and must still end as the quit the player asked for.
  wayOutDone = 1;
  for (int s : kSignals) std::signal(s, SIG_DFL);
  if (read_ >= 0) {
    ::close(read_);
    ::close(writeEnd);
    writeEnd = -1;
  }
}

void QuitSignals::stepDone() const {
  if (firstSignal != 0 && wayOutDone == 0) ::alarm(kGraceSeconds);
}

bool QuitSignals::raised() const {
  pollfd p{read_, POLLIN, 0};
  return read_ >= 0 && ::poll(&p, 1, 0) > 0;
}

}  // namespace orv::shell
