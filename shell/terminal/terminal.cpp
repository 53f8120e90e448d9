#include "terminal.h"

#include "key_actions.h"
#include "key_input.h"
#include "key_reader.h"
#include "typed_echo.h"
#include "typed_line.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <utility>
#include <vector>

namespace orv::shell {

namespace {

// Kitty keyboard protocol: push flags 1 (unambiguous keys), 2 (press,
// repeat and release), 4 (keys by their US position too) and 8 (every key
// as a sequence, modifiers alone included), then ask which flags took; focus
// reports; bracketed paste, so pasted text is told from typed keys.
constexpr std::string_view kKeysOn = "\x1b[>15u\x1b[?u\x1b[?1004h\x1b[?2004h";
constexpr std::string_view kKeysOff = "\x1b[?2004l\x1b[?1004l\x1b[<u";
// While a line is typed the keys come plain; pastes stay bracketed.
constexpr std::string_view kTyping = "\x1b[?1004l\x1b[<u";
constexpr std::string_view kTypingAgain = "\x1b[?2004h";
constexpr std::string_view kTypingOff = "\x1b[?2004l";

// What the signal handlers need, written before `armed` is set; `current`
// and `typing` follow the mode the program is in. `away` is set while the
// terminal stands as it was found for a stop: whichever of the handlers
// comes first after it sets the modes up again, once.
struct Rescue {
  std::atomic<bool> armed{false};
  int in = -1;
  int out = -1;
  bool control = false;
  termios saved{};
  termios current{};
  std::atomic<bool> typing{false};
  std::atomic<bool> away{false};
  std::atomic<unsigned> continued{0};
  int woken[2] = {-1, -1};  // a byte for each continue, for a typed line to show itself again
};
Rescue rescue;

void writeFromSignal(std::string_view bytes) {
  [[maybe_unused]] ssize_t const n = ::write(rescue.out, bytes.data(), bytes.size());
}

void onStop(int) {
  int const saved = errno;
  Terminal::restoreFromSignal();
  // Stopped for real, as the default would; the program goes on from here
  // once continued, and SIGCONT sets the terminal up again.
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  // Here once continued, or at once when the system dropped the stop: it
  // does so in an orphaned process group (the program as a terminal
  // pane's own command), which no shell could continue. Either way the
  // keys come back now.
  std::signal(SIGTSTP, onStop);
  Terminal::resumeFromSignal();
  errno = saved;
}

// Empties the pipe of continues; true when one had come.
bool takeContinues() {
  bool any = false;
  char bytes[64];
  while (::read(rescue.woken[0], bytes, sizeof bytes) > 0) any = true;
  return any;
}

void onContinue(int) {
  int const saved = errno;
  rescue.continued.fetch_add(1, std::memory_order_relaxed);
  Terminal::resumeFromSignal();
  [[maybe_unused]] ssize_t const n = ::write(rescue.woken[1], "c", 1);
  errno = saved;
}

}  // namespace

Terminal::Terminal(int in, int out) : in_(in), out_(out) {
  tty_ = ::isatty(in_) && ::tcgetattr(in_, &saved_) == 0;
  control_ = tty_ && ::isatty(out_);
  if (tty_ && !rescue.armed.load()) {
    rescue.in = in_;
    rescue.out = out_;
    rescue.control = control_;
    rescue.saved = saved_;
    rescue.current = saved_;
    if (rescue.woken[0] < 0 && ::pipe2(rescue.woken, O_CLOEXEC | O_NONBLOCK) != 0) rescue.woken[0] = -1;
    rescue.armed.store(true);
    std::signal(SIGTSTP, onStop);
    std::signal(SIGCONT, onContinue);
  }
  enterKeys();
}

Terminal::~Terminal() {
  leaveKeys();
  if (tty_ && rescue.in == in_) {
    std::signal(SIGTSTP, SIG_DFL);
    std::signal(SIGCONT, SIG_DFL);
    rescue.armed.store(false);
  }
}

void Terminal::restoreFromSignal() {
  if (!rescue.armed.load()) return;
  // A typed line has the keyboard protocol off already.
  if (rescue.control) writeFromSignal(rescue.typing.load() ? kTypingOff : kKeysOff);
  ::tcsetattr(rescue.in, TCSANOW, &rescue.saved);
  rescue.away.store(true);
}

void Terminal::resumeFromSignal() {
  if (!rescue.armed.load()) return;
  ::tcsetattr(rescue.in, TCSANOW, &rescue.current);
  if (rescue.away.exchange(false) && rescue.control)
    writeFromSignal(rescue.typing.load() ? kTypingAgain : kKeysOn);
}

void Terminal::stop() {
  // To the whole job, as the terminal sends it for Ctrl+Z outside raw
  // mode; the handler above puts the terminal back, stops and sets the
  // terminal up again.
  if (tty_) ::kill(0, SIGTSTP);
}

unsigned Terminal::continuedCount() { return rescue.continued.load(std::memory_order_relaxed); }

void Terminal::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t const n = ::write(out_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Terminal::setMode(termios const& mode, bool typing) {
  // The handlers read these while the program runs: blocked meanwhile.
  sigset_t block, before;
  sigemptyset(&block);
  sigaddset(&block, SIGCONT);
  sigaddset(&block, SIGTSTP);
  ::sigprocmask(SIG_BLOCK, &block, &before);
  if (rescue.in == in_) {
    rescue.current = mode;
    rescue.typing.store(typing);
  }
  ::tcsetattr(in_, TCSANOW, &mode);
  if (control_) write(typing ? kTyping : kKeysOn);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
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
  setMode(raw, false);
}

void Terminal::leaveKeys() {
  if (!tty_) return;
  if (control_) write(kKeysOff);
  ::tcsetattr(in_, TCSANOW, &saved_);
}

Terminal::Wait Terminal::waitForInput(int interrupt, int timeoutMs) {
  for (;;) {
    int const woken = rescue.in == in_ ? rescue.woken[0] : -1;
    pollfd fds[3] = {{in_, POLLIN, 0}, {interrupt, POLLIN, 0}, {woken, POLLIN, 0}};
    int const n = ::poll(fds, 3, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Wait::Failed;
    if (fds[1].revents != 0) return Wait::Interrupted;
    if (fds[2].revents != 0 && takeContinues()) return Wait::Continued;
    if (fds[0].revents != 0) return Wait::Input;
    if (n == 0) return Wait::Nothing;
  }
}

std::optional<std::string> Terminal::readLine(std::string_view prompt, bool secret, int interrupt) {
  KeyInput keys;
  keys.setTimed(false);
  keys.setLineFeedIsCtrlJ(false);
  return readLine(prompt, secret, interrupt, keys);
}

std::optional<std::string> Terminal::readLine(std::string_view prompt, bool secret, int interrupt, KeyInput& keys) {
  using Clock = std::chrono::steady_clock;
  // The line is edited here, key by key, rather than by the terminal's
  // canonical mode: that one knows no Escape and cuts a line at 4095 bytes.
  if (tty_) {
    termios line = saved_;
    line.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    line.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    line.c_lflag |= ISIG;                // Ctrl+C still ends the program
    line.c_cc[VSUSP] = _POSIX_VDISABLE;  // Ctrl+Z must not stop the program halfway through a form
    line.c_cc[VQUIT] = _POSIX_VDISABLE;  // nor Ctrl+\ kill it without putting the terminal back
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    setMode(line, true);
  }
  write(prompt);
  // A continue that came before this line is no reason to show it again.
  if (rescue.in == in_) takeContinues();

  // The character the cursor came to, and what was typed or removed,
  // spoken (never in a secret line).
  TypedLine line(
      secret, keys.inHand(),
      [this](std::string const& c) {
        if (voice_.say) voice_.say(c.empty() ? voice_.end : c == " " ? voice_.space : c);
      },
      [this](std::string const& before, std::string const& after) {
        if (!voice_.say) return;
        std::string const changed = host::typedEcho(before, after, voice_.space);
        if (!changed.empty()) voice_.say(changed);
      });
  auto tickAt = Clock::now() + kLineTick;
  while (!line.done()) {
    std::vector<TermEvent> events;
    std::optional<Clock::time_point> const due = keys.due();
    std::optional<Clock::time_point> wake = due;
    if (tick_ && (!wake || tickAt < *wake)) wake = tickAt;
    int const wait =
        !wake ? -1
              : static_cast<int>(std::max<long long>(
                    0, std::chrono::ceil<std::chrono::milliseconds>(*wake - Clock::now()).count()));
    Wait const woke = waitForInput(interrupt, wait);
    if (tick_ && Clock::now() >= tickAt) {
      tick_();
      tickAt = Clock::now() + kLineTick;
    }
    if (woke == Wait::Continued) {
      // Back from a stop, on the line below the shell's: the prompt and
      // what was typed, shown and said again.
      write((control_ ? "\r\x1b[K" : "\n") + std::string(prompt) + line.shownAgain());
      if (voice_.say) voice_.say(std::string(prompt) + (secret ? std::string() : line.text()));
      continue;
    }
    if (woke == Wait::Input) {
      char bytes[512];
      ssize_t const n = ::read(in_, bytes, sizeof bytes);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;
      events = keys.feed({bytes, static_cast<std::size_t>(n)}, Clock::now());
    } else {
      if (woke == Wait::Interrupted || woke == Wait::Failed) break;
      if (!due) continue;  // only the tick was due
      events = keys.expire(Clock::now());
    }
    std::string echo;
    std::size_t used = 0;
    while (used < events.size() && !line.done()) {
      TermEvent const& e = events[used++];
      if (e.type == TermEvent::Type::Key && stopsProgram(e.key)) {
        write(std::exchange(echo, {}));
        if (e.key.kind == KeyKind::Press) stop();
        continue;
      }
      echo += line.take(e);
    }
    if (line.done()) {
      // What follows the line is the game's, or the next line's.
      std::vector<TermEvent> rest(events.begin() + static_cast<std::ptrdiff_t>(used), events.end());
      if (auto left = line.takeLeftOver()) rest.insert(rest.begin(), std::move(*left));
      keys.unread(std::move(rest));
      // The line ends with the cursor at its end, so that what is printed
      // next starts below all of it.
      echo += line.cursorToEnd();
    }
    write(echo);
  }
  escaped_ = line.escaped();
  write("\n");
  enterKeys();
  return line.result();
}

}  // namespace orv::shell
