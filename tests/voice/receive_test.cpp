// Frames from the server: which are dropped, whose stream they reach, and
// how a gap in a sender's numbers is filled.

#include <gtest/gtest.h>

#include "voice_fixture.h"

namespace orv::test {
namespace {

class Receive : public ::testing::Test {
 protected:
  Receive() {
    rig.voice->setRoom({{"Ann", 0.0f, 1.0f}, {"Élodie", 0.5f, 1.5f}});
    rig.heard({"Ann", "Élodie"});
  }
  std::uint64_t buffered(std::string const& key) { return rig.voice->streams().at(key)->playout->buffered(); }

  VoiceRig rig{{.start = false}};
  std::vector<std::string> const packets = encodeAll(tone(4800));
};

TEST_F(Receive, MalformedFramesAndStrangersAreDropped) {
  std::string const ok = serverFrame("Ann", 0, packets[0]);
  std::string typeTwo = ok;
  typeTwo[0] = '\x02';
  struct {
    char const* what;
    std::string frame;
  } const cases[] = {
      {"4 bytes", std::string("\x01\x00\x00\x00", 4)},
      {"type 2", typeTwo},
      {"a name of 10 in 14 bytes", std::string("\x01\x0a") + "0123456789" + std::string("\x00\x00", 2)},
      {"nobody in the room", serverFrame("Zoe", 0, packets[0])},
      {"a name that is not UTF-8", serverFrame("\xff", 0, packets[0])},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    rig.voice->receive(c.frame);
    EXPECT_EQ(buffered("ann"), 0u);
  }
  rig.voice->receive(ok);
  EXPECT_EQ(buffered("ann"), 480u);
}

TEST_F(Receive, ANameIsMatchedFolded) {
  rig.voice->receive(serverFrame("aNN", 0, packets[0]));
  rig.voice->receive(serverFrame("ÉLODIE", 0, packets[0]));
  EXPECT_EQ(buffered("ann"), 480u);
  EXPECT_EQ(buffered("élodie"), 480u);
}

TEST_F(Receive, ASmallGapIsConcealedAndAJumpStartsAgain) {
  struct {
    std::uint16_t sequence;
    std::uint64_t buffered;  // after the frame
  } const steps[] = {
      {65534, 480},   // the first frame sets the count
      {65535, 960},   // in order
      {1, 1920},      // 0 was lost: made up
      {7, 4800},      // 2 to 6 lost: five made up
      {14, 5280},     // 8 to 13 lost: too many to hide, a new start
      {3, 5760},      // numbers from a sender who started again
      {4, 6240},
  };
  for (auto const& s : steps) {
    SCOPED_TRACE(s.sequence);
    rig.voice->receive(serverFrame("Ann", s.sequence, packets[s.sequence % packets.size()]));
    EXPECT_EQ(buffered("ann"), s.buffered);
  }
}

TEST_F(Receive, AMutedPersonKeepsBuffering) {
  rig.voice->setMuted("Ann", true);
  rig.voice->receive(serverFrame("Ann", 0, packets[0]));
  EXPECT_EQ(buffered("ann"), 480u);
}

}  // namespace
}  // namespace orv::test
