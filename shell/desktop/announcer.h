#pragma once
// The core's speech, spoken through speech-dispatcher. A stop silences what
// is being said at once, and the next text goes out at high priority: what
// is still queued is cancelled before it is spoken. The first text after the
// start is such a text too.

#include <functional>
#include <string>

namespace orv::desktop {

class Announcer {
 public:
  struct Output {
    // Queues a text; true when its token will be reported.
    std::function<bool(std::string const& text, void* token)> speak;
    // Cancels what is being said and what waits.
    std::function<void()> cancel;
  };

  explicit Announcer(Output output) : output_(std::move(output)) {}

  bool say(std::string const& text, void* token);
  void stop();
  bool interruptNext() const { return interruptNext_; }

 private:
  Output output_;
  bool interruptNext_ = true;
};

}  // namespace orv::desktop
