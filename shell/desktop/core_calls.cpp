/*
 * Queues work for the core and runs it in order once no call is in progress; phrases are instead
 * read at once or come back empty.
 */
#include "core_calls.h"

#include <QTimer>

namespace orv::desktop {

void CoreCalls::whenFree(std::function<void()> work) {
  pending_.push_back(std::move(work));
  if (flushQueued_) return;
  flushQueued_ = true;
  QTimer::singleShot(0, context_, [this] {
    flushQueued_ = false;
    runPending();
  });
}

void CoreCalls::runPending() {
  // Still inside a call (a dialog's loop): the next tick runs them.
  while (depth_ == 0 && !pending_.empty()) {
    // Taken off the queue before it runs, since the work may call whenFree and add to pending_.
    auto work = std::move(pending_.front());
    pending_.erase(pending_.begin());
    work();
  }
}

std::string CoreCalls::phrase(char const* key) {
  return read<std::string>([&](orv_handle* core) { return std::string(orv_phrase(core, key)); });
}

std::string CoreCalls::phraseN(char const* key, long long n, long long max) {
  return read<std::string>([&](orv_handle* core) { return std::string(orv_phrase_n(core, key, n, max)); });
}

void CoreCalls::say(std::string const& text, int flags) {
  // Checked first: without a handle deferIfBusy would queue this again on each run, and the loop
  // in runPending would never end.
  if (!handle_) return;
  if (deferIfBusy([this, text, flags] { say(text, flags); })) return;
  In in(*this);
  if (flags == 0)
    orv_say(handle_, text.c_str());
  else
    orv_say_with(handle_, text.c_str(), flags);
}

}  // namespace orv::desktop
