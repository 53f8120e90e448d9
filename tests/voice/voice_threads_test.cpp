// Every thread of voice chat at once: the microphone feeding, frames
// arriving, the mix pulling, and the main thread changing the room, the
// choices, the microphone and the monitor under them. Run under
// ThreadSanitizer, this shows any access that is not ordered by the locks
// and atomics the design names.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "voice_fixture.h"

namespace orv::test {
namespace {

using Person = VoiceChat::Person;

TEST(VoiceThreads, CaptureNetworkAndMixRunWhileTheMainThreadChangesEverything) {
  VoiceRig rig;
  ASSERT_TRUE(rig.voice->setMicOpen(true));
  rig.voice->setRoom({{"Ann", -1.0f, 1.0f}, {"Bob", 1.0f, 2.0f}});
  auto const voice = tone(4800);
  auto const packets = encodeAll(voice);
  std::atomic<bool> stop{false};

  std::thread capture([&] {
    for (std::size_t at = 0; !stop.load(); at = (at + 480) % voice.size()) {
      rig.fake->feed("", voice.data() + at, 480);
      std::this_thread::yield();
    }
  });
  std::thread network([&] {
    char const* names[] = {"Ann", "BOB", "Cy"};
    for (std::uint16_t i = 0; !stop.load(); ++i) {
      rig.transport.deliverBinary(serverFrame(names[i % 3], static_cast<std::uint16_t>(i / 3),
                                              packets[i % packets.size()]));
      std::this_thread::yield();
    }
  });
  std::thread mixer([&] {
    std::vector<float> out(2 * 240);
    while (!stop.load()) rig.fake->pull("", out.data(), 240);
  });

  std::vector<std::vector<Person>> const rooms = {
      {{"Ann", -1.0f, 1.0f}, {"Bob", 1.0f, 2.0f}},
      {{"bob", 0.5f, 1.0f}, {"Cy", 2.0f, 3.0f}},
      {},
      {{"Cy", 0.0f, 1.0f}, {"CY", 1.0f, 1.0f}},
  };
  for (int i = 0; i < 400; ++i) {
    rig.voice->setRoom(rooms[static_cast<std::size_t>(i) % rooms.size()]);
    rig.voice->setVolume("Cy", static_cast<float>(i % 7) / 4.0f);
    rig.voice->setMuted("Bob", i % 2 == 0);
    if (i % 5 == 0) rig.voice->setMonitor(i % 10 == 0);
    if (i % 25 == 0) rig.voice->setMicOpen(i % 50 != 0);
    rig.voice->micGain.store(static_cast<float>(i % 3) / 2.0f);
    (void)rig.voice->describe();
    rig.voice->update();
    rig.engine->update();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  stop.store(true);
  capture.join();
  network.join();
  mixer.join();

  rig.voice->update();
  EXPECT_EQ(rig.voice->retiredStreams(), 0u);
  EXPECT_FALSE(rig.transport.frames().empty());
}

}  // namespace
}  // namespace orv::test
