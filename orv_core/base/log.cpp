#include "base/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "base/paths.h"
#include "base/utf8.h"

namespace orv::log {
namespace {

// Taken when static data is initialised, so times count from program start.
auto const gStart = std::chrono::steady_clock::now();

struct State {
  std::mutex mutex;
  int fd = -1;
  bool holding = false;
  std::string held;  // whole lines waiting for the header
  std::uint64_t lost = 0;  // lines that could not be written (a full disk)
  std::string refusal;  // why the last open found no file to write
};
State& state() {
  static auto* s = new State;  // never destroyed: late threads may still log
  return *s;
}

}  // namespace

std::string prefix(double seconds, std::size_t threadTag) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%9.3f [%04zx] ", seconds, threadTag);
  return buf;
}

namespace {

// Under the lock: the log writes to `fd` from now on (-1: closed).
void adopt(State& s, int fd) {
  if (s.fd >= 0) ::close(s.fd);
  s.refusal.clear();
  s.fd = fd;
  s.holding = false;
  s.held.clear();
  s.lost = 0;
}

}  // namespace

namespace {

// The log, opened without ever blocking and only as a regular file of the
// folder: a pipe put in its place held the program at its start, a link or
// a device would take its lines elsewhere. -1 and `why` when there is none.
int openLogFile(std::filesystem::path const& path, std::string& why) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    why = S_ISLNK(st.st_mode) ? "a link" : S_ISDIR(st.st_mode) ? "a folder" : "not a regular file";
    return -1;
  }
  // Readable by the owner only, like the files that hold a session: the log
  // tells what the player did and with whom.
  int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) {
    int const error = errno;
    // No folder to write in: nothing else is saved either, and each save
    // says so.
    if (error != ENOENT && error != ENOTDIR)
      why = error == ELOOP ? "a link" : error == ENXIO ? "not a regular file" : std::strerror(error);
    return -1;
  }
  // Swapped between the look and the open.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = "not a regular file";
    return -1;
  }
  // Emptied only once known to be a file: truncating a device does
  // something else.
  if (::ftruncate(fd, 0) != 0) {
    why = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  ::fchmod(fd, 0600);  // a log of an older run may have been readable by all
  return fd;
}

}  // namespace

void open() {
  auto path = paths::dataDir() / "debug.txt";
  State& s = state();
  std::lock_guard lock(s.mutex);
  adopt(s, -1);
  std::string why;
  int const fd = openLogFile(path, why);
  adopt(s, fd);
  s.refusal = std::move(why);
}

std::string refusal() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.refusal;
}

void openOn(int fd) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  adopt(s, fd);
}

namespace {

// Unbuffered: a line is in the file when this returns, or counted lost.
void put(State& s, std::string const& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t const n = ::write(s.fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ++s.lost;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

std::string escaped(std::string const& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    utf8::Step const step = utf8::next(text, at);
    char buf[8];
    if (!step.valid || step.value < 0x20 || step.value == 0x7f) {
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(text[at]));
      out += buf;
      at += 1;
      continue;
    }
    if (step.value >= 0x80 && step.value <= 0x9f) {
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(step.value));
      out += buf;
    } else {
      out.append(text, at, step.length);
    }
    at += step.length;
  }
  return out;
}

std::string line(std::string const& text) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - gStart).count();
  std::size_t tag = std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0xffff;
  return prefix(static_cast<double>(ns) / 1e9, tag) + escaped(text) + '\n';
}

}  // namespace

void write(std::string const& text) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.fd < 0) return;
  if (s.holding) {
    s.held += line(text);
    return;
  }
  put(s, line(text));
}

bool isOpen() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.fd >= 0;
}

std::uint64_t linesLost() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.lost;
}

void holdForHeader() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.holding = true;
}

void header(std::string const& text) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.holding) return;
  s.holding = false;
  if (s.fd < 0) return;
  put(s, line(text) + s.held);
  s.held.clear();
}

}  // namespace orv::log
