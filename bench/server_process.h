#pragma once
// The scripted game server run as a process of its own (orv_game_server),
// fed the texts to send on its standard input, one line each: a benchmark
// of the client's memory then measures the client alone, as the server's
// copies of what it sends are in the other process.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orv::bench {

class ServerProcess {
 public:
  // Starts `program` with `args`; ok() tells whether it serves.
  ServerProcess(std::string const& program, std::vector<std::string> const& args) {
    std::signal(SIGPIPE, SIG_IGN);  // a server gone ends the feeding, not the benchmark
    int in[2];
    int out[2];
    if (::pipe(in) != 0) return;
    if (::pipe(out) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    bool const started = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (!started) {
      pid_ = 0;
      ::close(in[1]);
      ::close(out[0]);
      return;
    }
    in_ = ::fdopen(in[1], "w");
    out_ = ::fdopen(out[0], "r");
    char line[512];
    if (out_ && std::fgets(line, sizeof line, out_)) {
      url_ = line;
      while (!url_.empty() && (url_.back() == '\n' || url_.back() == '\r')) url_.pop_back();
    }
  }
  ServerProcess(ServerProcess const&) = delete;
  ServerProcess& operator=(ServerProcess const&) = delete;

  // Its input ends: it closes its connections and leaves.
  ~ServerProcess() {
    if (in_) std::fclose(in_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    if (out_) std::fclose(out_);
  }

  bool ok() const { return in_ && !url_.empty(); }
  std::string const& url() const { return url_; }

  // One text frame to the newest connection (a text of one line), sent
  // once flushed.
  bool sendText(std::string const& text) {
    if (!in_) return false;
    return std::fwrite(text.data(), 1, text.size(), in_) == text.size() && std::fputc('\n', in_) != EOF;
  }
  bool flush() { return in_ && std::fflush(in_) == 0; }

 private:
  pid_t pid_ = 0;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  std::string url_;
};

}  // namespace orv::bench
