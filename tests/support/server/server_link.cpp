#include "support/server/server_link.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "net/online_client.h"
#include "net_host.h"

namespace orv::test {

double PacedClock::step() {
  auto const now = std::chrono::steady_clock::now();
  double const passed = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return std::clamp(passed, 0.0, maxStep_);
}

ServerLink::ServerLink(TestHost& host, GameServer& server)
    : ServerLink(host, server.url(), server.certificateFile()) {}

ServerLink::ServerLink(TestHost& host, std::string const& url, std::string const& caFile)
    : host_(host), net_(std::make_unique<host::NetHost>(url, host::WebSocketOptions{.caFile = caFile})) {
  net_->attach(host.handle());
  host.onNetConnect = [this](int connection, std::string const& url) {
    asked_.push_back(url);
    EXPECT_EQ(url, std::string("wss://") + net::gameServerHost() + ":443/");
    net_->connect(connection, url.c_str());
  };
  host.onNetSendText = [this](std::string const& text) { net_->sendText(text.c_str()); };
  // Voice frames come from the core's sending thread, which may still run
  // while the link goes: they pass through a gate that the link closes
  // before its socket is destroyed.
  host.onNetSendBinary = [gate = gate_](std::string const& bytes) {
    std::lock_guard lock(gate->mutex);
    if (gate->net) gate->net->sendBinary(bytes.data(), static_cast<int>(bytes.size()));
  };
  gate_->net = net_.get();
  host.onNetClose = [this] { net_->close(); };
}

ServerLink::~ServerLink() {
  host_.onNetConnect = nullptr;
  host_.onNetSendText = nullptr;
  host_.onNetClose = nullptr;
  {
    std::lock_guard lock(gate_->mutex);
    gate_->net = nullptr;
  }
  net_.reset();
}

}  // namespace orv::test
