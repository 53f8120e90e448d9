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

namespace {

// How long a lone ESC waits for the rest of a sequence before it counts as
// the Escape key that cancels the line.
constexpr int kEscapeWaitMs = 50;

// The bytes of a key sequence after ESC [ or ESC O, so that arrows and
// function keys typed in a line are dropped whole.
bool sequenceEnds(std::string_view seq) {
  if (seq.size() < 2) return false;
  if (seq[1] == 'O') return seq.size() >= 3;
  auto const last = static_cast<unsigned char>(seq.back());
  return seq.size() >= 3 && last >= 0x40 && last <= 0x7e;
}

void eraseLastCharacter(std::string& text) {
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xc0) == 0x80) text.pop_back();
  if (!text.empty()) text.pop_back();
}

}  // namespace

bool Terminal::waitForInput(int interrupt, int timeoutMs, bool& interrupted) {
  for (;;) {
    pollfd fds[2] = {{in_, POLLIN, 0}, {interrupt, POLLIN, 0}};
    int const n = ::poll(fds, 2, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (fds[1].revents != 0) {
      interrupted = true;
      return false;
    }
    return fds[0].revents != 0;
  }
}

std::optional<std::string> Terminal::readLine(std::string_view prompt, bool secret, int interrupt) {
  // The line is edited here, key by key, rather than by the terminal's
  // canonical mode: that one knows no Escape and cuts a line at 4095 bytes.
  if (control_) write(kKeysOff);
  if (tty_) {
    termios line = saved_;
    line.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    line.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    line.c_lflag |= ISIG;                // Ctrl+C still ends the program
    line.c_cc[VSUSP] = _POSIX_VDISABLE;  // Ctrl+Z must not stop the program halfway through a form
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    ::tcsetattr(in_, TCSANOW, &line);
  }
  write(prompt);

  std::optional<std::string> result;
  std::string text;
  std::string escape;  // an ESC and what followed it so far
  bool interrupted = false;
  bool done = false;
  while (!done) {
    int const wait = escape.empty() ? -1 : kEscapeWaitMs;
    if (!waitForInput(interrupt, wait, interrupted)) {
      if (interrupted || escape.empty()) break;
      // ESC and nothing more: the Escape key.
      if (escape.size() == 1) break;
      escape.clear();  // a broken sequence
      continue;
    }
    // One byte at a time: what follows the line is the game's.
    char c;
    ssize_t const n = ::read(in_, &c, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    if (!escape.empty()) {
      escape += c;
      // ESC then anything but a sequence start: Escape, with an Alt key.
      if (escape.size() == 2 && c != '[' && c != 'O') break;
      if (sequenceEnds(escape) || escape.size() > 64) escape.clear();
      continue;
    }
    std::string echo;
    switch (c) {
      case '\r':
      case '\n':
        result = std::move(text);
        done = true;
        break;
      case '\x1b': escape = c; break;
      case '\x7f':
      case '\x08':
        if (!text.empty()) {
          eraseLastCharacter(text);
          if (!secret) echo = "\b \b";
        }
        break;
      case '\x15':  // Ctrl+U: the whole line
        while (!text.empty()) {
          eraseLastCharacter(text);
          if (!secret) echo += "\b \b";
        }
        break;
      case '\x04':  // Ctrl+D on an empty line: the end of input, as before
        done = text.empty();
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) break;  // other control keys type nothing
        text += c;
        if (!secret) echo = std::string(1, c);
    }
    write(echo);
  }
  write("\n");
  enterKeys();
  return result;
}

}  // namespace orv::shell
