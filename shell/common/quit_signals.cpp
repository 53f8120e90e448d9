#include "quit_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace orv::shell {

namespace {

// How long a quit may take before the process is ended from the handler.
constexpr unsigned kGraceSeconds = 2;

int writeEnd = -1;
void (*lastWords)() = nullptr;
// Atomics, not volatile: the handler runs on whichever thread the signal
// finds, while the main thread reads them between the steps of the way out.
static_assert(std::atomic<int>::is_always_lock_free, "used inside a signal handler");
std::atomic<int> firstSignal{0};
// Set once the clean way out is through (the terminal back, speech closed):
// what hangs after it loses the player nothing, so the end is a clean one.
std::atomic<int> wayOutDone{0};
// SIGQUIT too: its default (a core dump) would leave the terminal raw.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

[[noreturn]] void endNow(int signal) {
  if (lastWords) lastWords();
  ::_exit(wayOutDone.load() != 0 ? 0 : 128 + signal);
}

extern "C" void onQuitSignal(int signal) {
  if (int const first = firstSignal.load(); first != 0) endNow(first);  // asked twice: no more waiting
  firstSignal.store(signal);
  int const saved = errno;
  char const byte = 1;
  [[maybe_unused]] ssize_t n = ::write(writeEnd, &byte, 1);
  ::alarm(kGraceSeconds);
  errno = saved;
}

extern "C" void onGraceOver(int) {
  if (int const first = firstSignal.load(); first != 0) endNow(first);  // an alarm of someone else's is no quit
}

}  // namespace

QuitSignals::QuitSignals(void (*lastResort)()) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_ = fds[0];
  writeEnd = fds[1];
  lastWords = lastResort;
  firstSignal.store(0);  // a signal an earlier object took is no first one for this one
  wayOutDone.store(0);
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
  wayOutDone.store(1);
  for (int s : kSignals) std::signal(s, SIG_DFL);
  if (read_ >= 0) {
    ::close(read_);
    ::close(writeEnd);
    writeEnd = -1;
  }
}

void QuitSignals::stepDone() const {
  if (firstSignal.load() != 0 && wayOutDone.load() == 0) ::alarm(kGraceSeconds);
}

bool QuitSignals::raised() const {
  pollfd p{read_, POLLIN, 0};
  return read_ >= 0 && ::poll(&p, 1, 0) > 0;
}

}  // namespace orv::shell
