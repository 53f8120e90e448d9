#pragma once
// The one way the core calls the host: a table of the same shape as the
// host's, whose every given slot passes through a gate to the host's own.
// Once the gate is closed no call passes, from any thread, and closing waits
// for the calls already inside the host to return; after that the host may
// free what its callbacks reach. A dropped call answers 0 (or does nothing).
//
// Every part of the core that keeps a copy of the table (the downloads, the
// decoders, the transport) copies the gated one, so none can slip past.

#include <atomic>

#include "api/orv.h"

namespace orv::api {

class HostGate {
 public:
  explicit HostGate(orv_host const& host) : host_(host) {}
  HostGate(HostGate const&) = delete;
  HostGate& operator=(HostGate const&) = delete;

  // The table to call through: a slot the host left NULL stays NULL, so
  // that a missing feature still shows as missing.
  orv_host table();
  // Lets no call pass from now on and returns once none is in progress
  // (a call of this thread's own, if it closes from inside one, excepted).
  void close();
  bool closed() const { return closed_.load(); }

  // Holds a call open while it runs; false when the gate is closed.
  class Pass {
   public:
    explicit Pass(HostGate& gate);
    ~Pass();
    Pass(Pass const&) = delete;
    Pass& operator=(Pass const&) = delete;
    explicit operator bool() const { return open_; }

   private:
    HostGate& gate_;
    bool open_;
    HostGate* outerGate_;
    int outerDepth_;
  };

  orv_host const& host() const { return host_; }

 private:
  orv_host const host_;
  std::atomic<bool> closed_{false};
  std::atomic<int> inside_{0};  // calls in progress, on every thread
};

}  // namespace orv::api
