#pragma once
// The speech queue's output over the host's speech callbacks. Texts go to
// the host's speak, stop, caption and line callbacks; a host that promises
// to report the end of a text later hands back the token it was given, and
// the completion kept under that token runs then.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "api/orv.h"
#include "speech/speech_output.h"

namespace orv::api {

class HostOutput final : public SpeechOutput {
 public:
  explicit HostOutput(orv_host const& host) : host_(host) {}
  // Pending completions are dropped without running.
  ~HostOutput() override = default;

  bool speak(std::string const& text, std::function<void()> done) override;
  void stop() override;
  void caption(std::string const& text) override;
  int line(std::string const& text) override;
  void lineQuietly(std::string const& text) override;

  // The host reports the text of `token` spoken: runs its completion once.
  // Any thread; an unknown or already reported token is ignored.
  void finish(std::uint64_t token);

  // Completions promised and not yet reported.
  std::size_t pendingCount() const;

 private:
  orv_host const host_;
  mutable std::mutex mutex_;  // guards pending_
  std::map<std::uint64_t, std::function<void()>> pending_;
};

}  // namespace orv::api
