#pragma once
// A prompt of the host's own over what the core shows (the terminal's typed
// line, the window's station dialog). The core cannot see it, so it is told
// the prompt is open for as long as this object lives: a game beneath keeps
// its lines until the prompt is gone, however the prompt ends.

#include "api/orv.h"

namespace orv::host {

class HostPrompt {
 public:
  explicit HostPrompt(orv_handle* core) : core(core) { orv_host_prompt_opened(core); }
  ~HostPrompt() { orv_host_prompt_closed(core); }
  HostPrompt(HostPrompt const&) = delete;
  HostPrompt& operator=(HostPrompt const&) = delete;

 private:
  orv_handle* core;
};

}  // namespace orv::host
