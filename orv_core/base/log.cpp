#include "base/log.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "base/paths.h"

namespace orv::log {
namespace {

// Taken when static data is initialised, so times count from program start.
auto const gStart = std::chrono::steady_clock::now();

struct State {
  std::mutex mutex;
  std::ofstream out;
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
  if (s.out.is_open()) s.out.close();
  s.out.clear();
  s.holding = false;
  s.held.clear();
  s.out.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
}

namespace {

std::string line(std::string const& text) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - gStart).count();
  std::size_t tag = std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0xffff;
  return prefix(static_cast<double>(ns) / 1e9, tag) + text + '\n';
}

}  // namespace

void write(std::string const& text) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.out.is_open()) return;
  if (s.holding) {
    s.held += line(text);
    return;
  }
  s.out << line(text);
  s.out.flush();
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
  if (!s.out.is_open()) return;
  s.out << line(text) << s.held;
  s.held.clear();
  s.out.flush();
}

}  // namespace orv::log
