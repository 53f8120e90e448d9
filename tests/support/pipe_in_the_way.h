#pragma once
// A named pipe put where the program looks for a file of its own. Opening a
// pipe waits for its other end: should the program do so, a watch opens
// that end after a generous while, so that the test fails instead of
// hanging, and says that it had to.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace orv::test {

class PipeInTheWay {
 public:
  explicit PipeInTheWay(std::filesystem::path path, std::chrono::seconds patience = std::chrono::seconds(30));
  ~PipeInTheWay();
  PipeInTheWay(PipeInTheWay const&) = delete;
  PipeInTheWay& operator=(PipeInTheWay const&) = delete;

  // Whether the watch had to open the pipe's other end: someone waited on
  // it, or the test ran on past the patience (keep the pipe for the calls
  // under test only).
  bool heldSomeone() const;

 private:
  std::filesystem::path path_;
  mutable std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  bool rescued_ = false;
  std::thread watch_;
};

}  // namespace orv::test
