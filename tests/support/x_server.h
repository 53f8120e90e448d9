#pragma once
// An Xvfb of a test's own, on the first display number free, for what the
// program asks of an X server.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace orv::test {

// An Xvfb of its own, on the first display number free; stopped or refusing
// as the test asks.
class XServer {
 public:
  // `authFile`: the server requires a cookie from it (and the program has
  // none), else it takes any local connection. `more`: further arguments,
  // such as the keyboard's repeat figures (Xvfb's own are 660/40).
  explicit XServer(std::string const& authFile = "", std::vector<std::string> const& more = {}) {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp"};
    if (!authFile.empty()) args.insert(args.end(), {"-auth", authFile});
    args.insert(args.end(), more.begin(), more.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      int const devNull = ::open("/dev/null", O_WRONLY);
      ::dup2(devNull, 1);
      ::dup2(devNull, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    // The server writes its number once it takes connections.
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  XServer(XServer const&) = delete;
  XServer& operator=(XServer const&) = delete;

  std::string const& display() const { return display_; }
  void stop() { ::kill(pid_, SIGSTOP); }
  // True while it stands stopped.
  bool stopped() const {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid_;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace orv::test
