#pragma once
// A transport that connects nowhere and sends nothing, taking voice as a
// real one does: the voice chat and the client's own work alone, for the
// tests and the benchmarks.

#include <string>

#include "net/transport.h"

namespace orv::test {

class SilentTransport : public net::Transport {
 public:
  void connect(std::string const&, int, std::string const&) override {}
  void send(std::string const&) override {}
  void sendBinary(std::string const&) override {}
  bool sendsBinary() const override { return true; }
  void close() override {}
};

}  // namespace orv::test
