#include "terminal.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace orv::shell {

namespace {

// Kitty keyboard protocol: push flags 1 (unambiguous keys), 2 (press,
// repeat and release), 4 (keys by their US position too) and 8 (every key
// as a sequence, modifiers alone included), then ask which flags took.
constexpr std::string_view kKeysOn = "\x1b[>15u\x1b[?u\x1b[?1004h";
constexpr std::string_view kKeysOff = "\x1b[?1004l\x1b[<u";

// What restoreFromSignal needs, written before `armed` is set.
struct Rescue {
  std::atomic<bool> armed{false};
  int in = -1;
  int out = -1;
  bool control = false;
  termios saved{};
};
Rescue rescue;

}  // namespace

Terminal::Terminal(int in, int out) : in_(in), out_(out) {
  tty_ = ::isatty(in_) && ::tcgetattr(in_, &saved_) == 0;
  control_ = tty_ && ::isatty(out_);
  if (tty_ && !rescue.armed.load()) {
    rescue.in = in_;
    rescue.out = out_;
    rescue.control = control_;
    rescue.saved = saved_;
    rescue.armed.store(true);
  }
  enterKeys();
}

Terminal::~Terminal() {
  leaveKeys();
  if (tty_ && rescue.in == in_) rescue.armed.store(false);
}

void Terminal::restoreFromSignal() {
  if (!rescue.armed.load()) return;
  if (rescue.control) {
    [[maybe_unused]] ssize_t const n = ::write(rescue.out, kKeysOff.data(), kKeysOff.size());
  }
  ::tcsetattr(rescue.in, TCSANOW, &rescue.saved);
}

void Terminal::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t const n = ::write(out_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Terminal::enterKeys() {
  if (!tty_) return;
  termios raw = saved_;
  // Keys one by one, unechoed, Ctrl+C and Ctrl+S as keys; output stays
  // cooked so that a printed line break starts a new line.
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(in_, TCSANOW, &raw);
  if (control_) write(kKeysOn);
}

void Terminal::leaveKeys() {
  if (!tty_) return;
  if (control_) write(kKeysOff);
  ::tcsetattr(in_, TCSANOW, &saved_);
}

std::optional<std::string> Terminal::readLine(std::string_view prompt, bool secret, int interrupt) {
  leaveKeys();
  if (tty_) {
    termios line = saved_;
    line.c_iflag |= ICRNL;
    line.c_lflag |= ICANON | ISIG;
    if (secret)
      line.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    else
      line.c_lflag |= ECHO;
    line.c_cc[VSUSP] = _POSIX_VDISABLE;  // Ctrl+Z must not stop the program halfway through a form
    ::tcsetattr(in_, TCSANOW, &line);
  }
  write(prompt);

  std::optional<std::string> result;
  std::string text;
  for (;;) {
    pollfd fds[2] = {{in_, POLLIN, 0}, {interrupt, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) break;
    char c;
    ssize_t const n = ::read(in_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (c == '\n') {
      result = std::move(text);
      break;
    }
    if (c != '\r') text += c;
  }
  if (secret || !result) write("\n");
  enterKeys();
  return result;
}

}  // namespace orv::shell
