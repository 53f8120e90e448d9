/*
 * Passes texts to the speech callbacks the host supplied. speak files a completion under a new
 * token and hands the token over. The host returns it through orv_speech_done, and finish takes
 * the completion out and runs it.
 */
#include "api/host_output.h"

#include "api/api_instance.h"

namespace orv::api {

bool HostOutput::speak(std::string const& text, std::function<void()> done) {
  if (!host_.speak) return false;
  std::uint64_t const token = newToken();
  {
    // Filed first, because the host's report may come before the call below returns.
    std::lock_guard lock(mutex_);
    pending_.emplace(token, std::move(done));
  }
  // No lock held: the host may report from inside the call.
  if (host_.speak(host_.context, text.c_str(), tokenPointer(token)) != 0) return true;
  // The host answered 0, so the completion is dropped unrun and false goes back.
  std::lock_guard lock(mutex_);
  pending_.erase(token);
  return false;
}

void HostOutput::stop() {
  if (host_.stop_speech) host_.stop_speech(host_.context);
}

void HostOutput::caption(std::string const& text) {
  if (host_.show_caption) host_.show_caption(host_.context, text.c_str());
}

int HostOutput::line(std::string const& text) {
  if (!host_.show_line) return 0;
  host_.show_line(host_.context, text.c_str());
  return 1;
}

void HostOutput::lineQuietly(std::string const& text) {
  if (host_.show_line) host_.show_line(host_.context, text.c_str());
}

void HostOutput::finish(std::uint64_t token) {
  std::function<void()> done;
  {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(token);
    if (it == pending_.end()) return;
    // Taken out under the lock, so a repeated token finds nothing; run after the lock is released,
    // so the completion may call speak again.
    done = std::move(it->second);
    pending_.erase(it);
  }
  if (done) done();
}

std::size_t HostOutput::pendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace orv::api

void orv_speech_done(orv_handle* h, void* token) {
  orv::api::guarded("orv_speech_done", [&] {
    orv::api::withLive(h, [&](ApiInstance& live) {
      if (live.hostOutput) live.hostOutput->finish(orv::api::tokenValue(token));
    });
  });
}
