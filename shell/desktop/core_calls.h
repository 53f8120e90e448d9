#pragma once
// CoreCalls: the window's one way into the core handle. The core is never
// re-entered: every orv_ call is counted while it lasts, and while one is in
// progress (a callback may run a loop of its own, which goes on ticking)
// whatever else wants the core waits for a later turn of the event loop.
// Main thread only.

#include <QObject>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "api/orv.h"

namespace orv::desktop {

class CoreCalls {
 public:
  // `context` carries the later turns of the event loop.
  explicit CoreCalls(QObject* context) : context_(context) {}
  CoreCalls(CoreCalls const&) = delete;
  CoreCalls& operator=(CoreCalls const&) = delete;

  // Counts an orv_ call for as long as it lives.
  class In {
   public:
    explicit In(CoreCalls& calls) : depth_(calls.depth_) { ++depth_; }
    ~In() { --depth_; }
    In(In const&) = delete;
    In& operator=(In const&) = delete;

   private:
    int& depth_;
  };

  orv_handle* handle() const { return handle_; }
  void setHandle(orv_handle* handle) { handle_ = handle; }
  // True while an orv_ call is in progress.
  bool busy() const { return depth_ > 0; }
  // The handle, when no orv_ call is in progress; else null.
  orv_handle* free() const { return depth_ == 0 ? handle_ : nullptr; }

  // What `read` gives of the core, inside a counted call; `fallback` while
  // another call is in progress or without a handle.
  template <class T, class Read>
  T read(Read read, T fallback = T{}) {
    orv_handle* core = free();
    if (!core) return fallback;
    In in(*this);
    return read(core);
  }
  // Does `act` with the core inside a counted call; nothing while another
  // call is in progress or without a handle.
  template <class Act>
  void use(Act act) {
    orv_handle* core = free();
    if (!core) return;
    In in(*this);
    act(core);
  }
  // Runs `work` once no orv_ call is in progress, on a later turn of the
  // event loop (or the next tick).
  void whenFree(std::function<void()> work);
  // While the core is not free, queues `again` (the caller once more) for
  // then and gives true.
  template <class Again>
  bool deferIfBusy(Again again) {
    if (free()) return false;
    whenFree(std::move(again));
    return true;
  }
  // Runs what waits for the core, unless a call is in progress.
  void runPending();

  // The core's phrase; empty without a handle or inside a call.
  std::string phrase(char const* key);
  std::string phraseN(char const* key, long long n, long long max);
  // flags as orv_say_with's (0: at once, interrupting); said once the core
  // is free.
  void say(std::string const& text, int flags = 0);

 private:
  QObject* context_;
  orv_handle* handle_ = nullptr;
  int depth_ = 0;
  std::vector<std::function<void()>> pending_;
  bool flushQueued_ = false;
};

}  // namespace orv::desktop
