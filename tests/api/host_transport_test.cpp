// The transport over the host's socket callbacks: connection numbers, events
// of old connections refused, close dropping what was queued.

#include <gmock/gmock.h>

#include "api/api_instance.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> drain(net::Transport& t) {
  std::vector<std::string> out;
  net::Transport::Event e;
  t.awaitRead();
  while (t.poll(e)) {
    // Text comes read by the transport's own thread, the core's frame
    // left only the handling.
    if (e.kind == 1) {
      EXPECT_TRUE(e.parsed) << e.text;
    }
    out.push_back(std::to_string(e.kind) + ":" + e.text);
  }
  return out;
}

TEST(HostTransport, NumbersConnectionsAndRefusesEventsOfOthers) {
  TestHost host;
  orv_handle* h = host.handle();
  api::HostTransport& t = *h->transport;

  orv_net_opened(h, 0);  // before any connection
  t.connect("games.example.org", 443, "/");
  orv_net_opened(h, 1);
  orv_net_received(h, 1, "a");
  orv_net_closed(h, 1, nullptr);
  orv_net_received(h, 0, "never");
  EXPECT_THAT(drain(t), ElementsAre("0:", "1:a", "2:"));

  orv_net_received(h, 1, "queued, then dropped by the new connect");
  host.clearCalls();
  t.connect("games.example.org", 443, "/");
  orv_net_received(h, 1, "late");
  orv_net_received(h, 2, "b");
  EXPECT_THAT(drain(t), ElementsAre("1:b"));
  auto const calls = host.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].what, "net_close");
  EXPECT_EQ(calls[1].what, "net_connect");
  EXPECT_THAT(calls[1].texts, ElementsAre("wss://games.example.org:443/"));
  EXPECT_THAT(calls[1].numbers, ElementsAre(2));
}

TEST(HostTransport, AfterCloseNothingIsSentOrQueued) {
  TestHost host;
  orv_handle* h = host.handle();
  api::HostTransport& t = *h->transport;
  t.send("before any connection");
  t.connect("x", 443, "/");
  t.send("one");
  t.sendBinary("\x01\x02");
  host.clearCalls();
  t.close();
  t.close();
  t.send("two");
  t.sendBinary("\x03");
  orv_net_received(h, 1, "late");
  EXPECT_TRUE(drain(t).empty());
  EXPECT_THAT(host.textsOf("net_close"), ElementsAre(""));
  EXPECT_TRUE(host.callsOf("net_send_text").empty());
  EXPECT_TRUE(host.callsOf("net_send_binary").empty());
}

TEST(HostTransport, BinaryFramesGoToTheHandlerOfTheCurrentConnectionOnly) {
  TestHost host;
  orv_handle* h = host.handle();
  api::HostTransport& t = *h->transport;
  std::vector<std::string> frames;
  t.setBinaryHandler([&](std::string_view bytes) { frames.push_back(std::string(bytes)); });
  t.connect("x", 443, "/");
  t.connect("x", 443, "/");
  orv_net_received_binary(h, 2, "\x01\x00\x02", 3);
  orv_net_received_binary(h, 1, "old", 3);
  orv_net_received_binary(h, 2, "x", 0);
  orv_net_received_binary(h, 2, nullptr, 4);
  EXPECT_THAT(frames, ElementsAre(std::string("\x01\x00\x02", 3)));
  t.setBinaryHandler(nullptr);
  orv_net_received_binary(h, 2, "dropped", 7);  // no handler: nothing happens
  EXPECT_EQ(frames.size(), 1u);
}

}  // namespace
}  // namespace orv::test
