#include "base/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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
  std::FILE* out = nullptr;
  bool holding = false;
  std::string held;  // whole lines waiting for the header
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

void open() {
  auto path = paths::dataDir() / "debug.txt";
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.out) std::fclose(s.out);
  s.out = nullptr;
  s.holding = false;
  s.held.clear();
  // Readable by the owner only, like the files that hold a session: the log
  // tells what the player did and with whom.
  int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  ::fchmod(fd, 0600);  // a log of an older run may have been readable by all
  s.out = ::fdopen(fd, "wb");
  if (!s.out) ::close(fd);
}

namespace {

void put(std::FILE* out, std::string const& text) {
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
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
  if (!s.out) return;
  if (s.holding) {
    s.held += line(text);
    return;
  }
  put(s.out, line(text));
}

bool isOpen() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.out != nullptr;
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
  if (!s.out) return;
  put(s.out, line(text) + s.held);
  s.held.clear();
}

}  // namespace orv::log
