#include "terminal.h"

#include "key_reader.h"
#include "line_edit.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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
// the Escape key that cancels the line, and a paste for its end.
constexpr int kEscapeWaitMs = 50;
constexpr int kPasteWaitMs = 1000;

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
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
  if (control_) write(kTyping);
  if (tty_) {
    termios line = saved_;
    line.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    line.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    line.c_lflag |= ISIG;                // Ctrl+C still ends the program
    line.c_cc[VSUSP] = _POSIX_VDISABLE;  // Ctrl+Z must not stop the program halfway through a form
    line.c_cc[VQUIT] = _POSIX_VDISABLE;  // nor Ctrl+\ kill it without putting the terminal back
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    ::tcsetattr(in_, TCSANOW, &line);
  }
  write(prompt);

  KeyReader reader;
  reader.setLineFeedIsCtrlJ(false);  // CR or LF ends the line
  LineEdit edit(secret);
  // The character the cursor came to, spoken (never in a secret line).
  auto sayPlace = [&] {
    if (secret || !voice_.say) return;
    std::string const c = edit.underCursor();
    voice_.say(c.empty() ? voice_.end : c == " " ? voice_.space : c);
  };
  std::optional<std::string> result;
  bool interrupted = false;
  bool done = false;
  while (!done) {
    int const wait = !reader.pending() ? -1 : reader.pasting() ? kPasteWaitMs : kEscapeWaitMs;
    std::vector<TermEvent> events;
    if (waitForInput(interrupt, wait, interrupted)) {
      // One byte at a time: what follows the line is the game's.
      char c;
      ssize_t const n = ::read(in_, &c, 1);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;
      events = reader.feed({&c, 1});
    } else {
      if (interrupted || !reader.pending()) break;
      events = reader.expire();  // a lone ESC is the Escape key
    }
    std::string echo;
    for (TermEvent const& e : events) {
      if (done) break;
      if (e.type == TermEvent::Type::Paste) {
        echo += edit.insert(LineEdit::pasted(e.text));
        continue;
      }
      if (e.type != TermEvent::Type::Key || e.key.kind == KeyKind::Release) continue;
      KeyEvent const& k = e.key;
      // ESC and a key at once: Escape was pressed, with an Alt key.
      if (k.key == Key::Escape || (k.mods & mod::Alt)) {
        done = true;
        break;
      }
      switch (k.key) {
        case Key::Enter:
          result = edit.text();
          done = true;
          break;
        case Key::Backspace: echo += edit.backspace(); break;
        case Key::Delete:
          echo += edit.erase();
          sayPlace();
          break;
        case Key::Left:
        case Key::Right:
        case Key::Home:
        case Key::End:
          echo += k.key == Key::Left    ? edit.left()
                  : k.key == Key::Right ? edit.right()
                  : k.key == Key::Home  ? edit.home()
                                        : edit.end();
          sayPlace();
          break;
        case Key::Char:
          if (k.mods & mod::Ctrl) {
            if (k.code == U'u') echo += edit.eraseToStart();
            // Ctrl+D on an empty line: the end of input, as before.
            if (k.code == U'd' && edit.text().empty()) done = true;
          } else {
            std::string typed;
            appendUtf8(typed, (k.mods & mod::Shift) && k.code >= U'a' && k.code <= U'z' ? k.code - 32 : k.code);
            echo += edit.insert(typed);
          }
          break;
        default: break;  // other keys type nothing
      }
    }
    write(echo);
  }
  write("\n");
  enterKeys();
  return result;
}

}  // namespace orv::shell
