#include "support/pipe_in_the_way.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace orv::test {

PipeInTheWay::PipeInTheWay(std::filesystem::path path, std::chrono::seconds patience) : path_(std::move(path)) {
  ::mkfifo(path_.c_str(), 0600);
  watch_ = std::thread([this, patience] {
    std::unique_lock lock(mutex_);
    if (stop_.wait_for(lock, patience, [this] { return stopping_; })) return;
    // Both ends at once never wait: a reader waiting in its open goes on
    // and reads the end of the pipe, a writer's lines fail instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    while (!stopping_) {
      int const fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
      rescued_ = true;
      stop_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; });
    }
  });
}

PipeInTheWay::~PipeInTheWay() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  watch_.join();
}

bool PipeInTheWay::heldSomeone() const {
  std::lock_guard lock(mutex_);
  return rescued_;
}

}  // namespace orv::test
