#pragma once
// A stand-in for speech-dispatcher on a Unix socket, for the tests. It speaks
// just enough of its protocol for the client library: it answers the first
// `answered` commands as the real server would (the line that ends a text
// counts as one), then goes silent for good, as a server whose audio output
// failed. With every command answered it reports each text as spoken at once.
// One thread serves every connection; the sockets close with the object.

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv::test {

class FakeSpeechServer {
 public:
  static constexpr int kAnswersAll = -1;

  FakeSpeechServer(std::filesystem::path socket, int answered);
  ~FakeSpeechServer();
  FakeSpeechServer(FakeSpeechServer const&) = delete;
  FakeSpeechServer& operator=(FakeSpeechServer const&) = delete;

  bool listening() const { return listener_ >= 0; }
  // The value of SPEECHD_ADDRESS that reaches it.
  std::string address() const { return "unix_socket:" + socket_.string(); }
  // Commands received so far, answered or not.
  int commands() const { return commands_.load(); }
  // The texts it was given to speak so far, in order.
  std::vector<std::string> spoken() const;

 private:
  void serve();

  std::filesystem::path socket_;
  int answered_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::atomic<int> commands_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> spoken_;
  std::thread thread_;
};

}  // namespace orv::test
