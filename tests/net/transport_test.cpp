// The transport's shared part: the event queue and the binary handler.

#include <gmock/gmock.h>

#include "net_fixture.h"

namespace orv::test {
namespace {

TEST(Transport, EventsComeOutInOrderAndBinaryFramesGoStraightToTheHandler) {
  FakeTransport t;
  t.opened();
  t.text("a");
  t.closed("bye");
  net::Transport::Event e;
  std::vector<std::string> seen;
  while (t.poll(e)) seen.push_back(std::to_string(e.kind) + e.text);
  // Each entry is the kind's number followed by the text: 0 for opened, 1 for text, 2 for closed.
  EXPECT_THAT(seen, ::testing::ElementsAre("0", "1a", "2bye"));
  e.text = "keep";
  // With the queue empty, poll returns false and leaves the caller's event as it was.
  EXPECT_FALSE(t.poll(e));
  EXPECT_EQ(e.text, "keep");

  std::vector<std::size_t> frames;
  t.deliverBinary("dropped: no handler yet");
  t.setBinaryHandler([&](std::string_view bytes) { frames.push_back(bytes.size()); });
  t.deliverBinary("");
  t.deliverBinary(std::string(net::Transport::kMaxBinaryFrame, 'x'));
  t.deliverBinary(std::string(net::Transport::kMaxBinaryFrame + 1, 'x'));
  t.deliverBinary("\x01\x02");
  t.setBinaryHandler(nullptr);
  t.deliverBinary("dropped again");
  // Of the six frames, only the one exactly at the limit and the two-byte one arrive. An empty
  // frame, one byte too many and a missing handler each drop the frame.
  EXPECT_THAT(frames, ::testing::ElementsAre(net::Transport::kMaxBinaryFrame, 2u));
}

}  // namespace
}  // namespace orv::test
