/*
 * Runs a program as the child of a pseudo-terminal and lets a test type to it, wait for text it
 * prints and collect its exit status. The constructor builds arguments and environment, then
 * forks; from there the test works on the master side. Output is read only inside waitFor and
 * waitExit, both through readSome, which appends to output_. The mark seen_ moves past each match,
 * so successive waits must follow the order in which the program prints.
 */
#include "orvane_process.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <thread>

#include "api/orv.h"
#include "support/temp_dir.h"
#include "support/build_paths.h"

extern char** environ;

namespace orv::test {

std::filesystem::path const& orvaneProgram() {
  static std::filesystem::path const program(ORVANE_PROGRAM);
  return program;
}

// The core is made on the first call, with a temporary data directory of its own, and answers
// every later lookup.
std::string phrase(char const* key) {
  static TempDir data;
  static orv_handle* core = orv_create(ORV_RESOURCES_DIR, data.path().c_str(), "en", nullptr);
  return orv_phrase(core, key);
}

// A phrase without a placeholder comes back whole, since substr takes npos as "to the end".
std::string before(char const* key) {
  std::string const text = phrase(key);
  return text.substr(0, text.find('{'));
}

Orvane::Orvane(std::filesystem::path const& home, std::vector<std::string> args,
               std::vector<std::string> extraEnv, std::filesystem::path const& program) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view const entry = *e;
    std::string_view const name = entry.substr(0, entry.find('='));
    // Display variables and LC_ALL are dropped without a new value: the child gets no desktop, and
    // no inherited LC_ALL outranks the LANG set below.
    bool const replaced = name == "HOME" || name == "XDG_DATA_HOME" || name == "LANG" || name == "LC_ALL" ||
                          name == "LC_MESSAGES" || name == "DISPLAY" || name == "WAYLAND_DISPLAY" ||
                          name == "TERM" || name == "SDL_AUDIODRIVER" || name == "SPEECHD_ADDRESS";
    if (!replaced) env.emplace_back(entry);
  }
  std::vector<std::string> const own = {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
                                        "LANG=en_US.UTF-8", "TERM=xterm-256color", "SDL_AUDIODRIVER=dummy"};
  // The test's own values win over these.
  for (std::string const& entry : own) {
    // The name keeps its "=", so "TERM=" is not taken as overridden by an entry such as
    // "TERMINFO=x".
    std::string const name = entry.substr(0, entry.find('=') + 1);
    bool const overridden =
        std::any_of(extraEnv.begin(), extraEnv.end(), [&](std::string const& e) { return e.starts_with(name); });
    if (!overridden) env.push_back(entry);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());

  args.insert(args.begin(), program.string());
  // Everything the child needs is built before the fork: it only execs.
  std::vector<char*> argv, envp;
  // These pointers lead into the strings of args and env, so neither vector may change before the
  // exec.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
  if (pid_ == 0) {
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // Open the terminal's own side too, to see its settings after the exit.
  if (pid_ > 0) slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
}

Orvane::~Orvane() {
  // A status_ of 0 or more means waitExit has already reaped the child, and its pid may by then
  // belong to another process.
  if (pid_ > 0 && status_ < 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

bool Orvane::waitFor(std::string const& text, Clock::duration patience) {
  auto const last = Clock::now() + kPatiences * patience;
  // Any output renews this limit, matching or not, but never beyond last: by default 20 seconds of
  // silence, 80 in all.
  auto quiet = Clock::now() + patience;
  for (;;) {
    if (auto at = output_.find(text, seen_); at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    auto const deadline = std::min(quiet, last);
    if (Clock::now() >= deadline || !readSome(deadline)) return false;
    quiet = Clock::now() + patience;
  }
}

void Orvane::type(std::string_view keys) { ASSERT_EQ(::write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }

int Orvane::waitExit() {
  auto const deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // Output may still be buffered after the exit; it is drained until nothing comes for 100 ms.
      while (readSome(Clock::now() + 100ms)) {
      }
      // Death by a signal is told as a shell does: SIGTERM, 15, gives 143.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (!readSome(Clock::now() + 20ms)) std::this_thread::sleep_for(10ms);
  }
  return -1;
}

void Orvane::signal(int number) { ::kill(pid_, number); }

void Orvane::hangUp() {
  ::close(master_);
  // Makes readSome return false at once and keeps the destructor from closing the descriptor
  // again.
  master_ = -1;
}

termios Orvane::terminalSettings() const {
  termios t{};
  EXPECT_EQ(::tcgetattr(slave_, &t), 0);
  return t;
}

bool Orvane::readSome(Clock::time_point deadline) {
  if (master_ < 0) return false;
  auto const wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  pollfd p{master_, POLLIN, 0};
  // A deadline already past becomes 0, as a negative timeout would make poll wait forever.
  if (::poll(&p, 1, static_cast<int>(std::max<long long>(wait.count(), 0))) <= 0) return false;
  char bytes[4096];
  ssize_t const n = ::read(master_, bytes, sizeof bytes);
  if (n <= 0) return false;  // the program has gone
  output_.append(bytes, static_cast<std::size_t>(n));
  return true;
}

std::string said(char const* key) { return phrase(key) + "\r\n"; }

void reachMainMenu(Orvane& orvane) {
  ASSERT_TRUE(orvane.waitFor(said("platform.welcome"))) << orvane.output();
  // The welcome goes on to the main menu by itself once its lines are said,
  // which a speech server that ends each line at once can make come before
  // the key: Home cuts the welcome and leaves the main menu where it is.
  orvane.type(kHome);
  ASSERT_TRUE(orvane.waitFor(said("platform.main_menu"))) << orvane.output();
}

}  // namespace orv::test
