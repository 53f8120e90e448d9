#pragma once
// A transport that connects nowhere and sends nothing but takes voice: the
// voice chat's own work, measured alone.

#include <string>

#include "net/transport.h"

namespace orv::bench {

class QuietTransport final : public net::Transport {
 public:
  void connect(std::string const&, int, std::string const&) override {}
  void send(std::string const&) override {}
  void close() override {}
  bool sendsBinary() const override { return true; }
};

}  // namespace orv::bench
