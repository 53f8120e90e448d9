/*
 * Turns three quit signals into a readable pipe: the handler writes a byte, and raised() or a poll
 * on fd() sees it. Nothing here reads the byte back, so a raised quit stays raised.
 */
#include "quit_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace orv::shell {

namespace {

int writeEnd = -1;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void onQuitSignal(int) {
  int const saved = errno;
  char const byte = 1;
  [[maybe_unused]] ssize_t n = ::write(writeEnd, &byte, 1);
  errno = saved;
}

}  // namespace

QuitSignals::QuitSignals() {
  int fds[2];
  // With no pipe, no handler is installed and fd() stays -1.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_ = fds[0];
  writeEnd = fds[1];
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) ::sigaction(s, &action, nullptr);
  // A closed output must not kill the program before it restores the terminal.
  std::signal(SIGPIPE, SIG_IGN);
}

QuitSignals::~QuitSignals() {
  // The handlers go first, so none writes to a closed descriptor.
  for (int s : kSignals) std::signal(s, SIG_DFL);
  if (read_ >= 0) {
    ::close(read_);
    ::close(writeEnd);
    writeEnd = -1;
  }
}

bool QuitSignals::raised() const {
  pollfd p{read_, POLLIN, 0};
  return read_ >= 0 && ::poll(&p, 1, 0) > 0;
}

}  // namespace orv::shell
