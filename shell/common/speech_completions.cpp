#include "speech_completions.h"

namespace orv::shell {

bool SpeechCompletions::queued(std::size_t id, void* token) {
  std::lock_guard lock(mutex_);
  if (id > lastQueued_) lastQueued_ = id;
  if (endedEarly_.erase(id) != 0) return true;
  waiting_[id] = token;
  return false;
}

void* SpeechCompletions::ended(std::size_t id) {
  std::lock_guard lock(mutex_);
  if (auto it = waiting_.find(id); it != waiting_.end()) {
    void* token = it->second;
    waiting_.erase(it);
    return token;
  }
  // Numbers grow, so only a number beyond the last one given out can still
  // be on its way; anything else is a repeated event.
  if (id > lastQueued_) endedEarly_.insert(id);
  return nullptr;
}

}  // namespace orv::shell
