#pragma once
// Matches speech-dispatcher's end-of-message events to the tokens the core
// is waiting for. An event may arrive on the library's thread before the
// main thread has even learnt the message's number, so an end seen for a
// number not yet given out is kept until that number comes.

#include <cstddef>
#include <map>
#include <mutex>
#include <set>

namespace orv::shell {

class SpeechCompletions {
 public:
  // Message `id` was queued for `token` (nullptr: nothing to report). True
  // when it has already ended: the caller reports the token itself.
  bool queued(std::size_t id, void* token);
  // Message `id` ended or was cancelled: the token to report, or nullptr.
  void* ended(std::size_t id);

 private:
  std::mutex mutex_;
  std::map<std::size_t, void*> waiting_;
  std::set<std::size_t> endedEarly_;
  std::size_t lastQueued_ = 0;
};

}  // namespace orv::shell
