// The mixing thread allocates and frees nothing: the global allocation
// functions of this test program count their calls on a thread that armed
// them, and a mixing thread arms them for 1,000 periods of a busy scene
// while the main thread runs its frames beside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "audio/audio_engine.h"
#include "audio_fixtures.h"
#include "base/paths.h"
#include "base/program_dir.h"
#include "streams/stream_player.h"

namespace {

// The calling thread's counts, kept only while it is armed.
struct AllocationCounts {
  bool armed = false;
  long allocations = 0;
  long frees = 0;
};
// One per thread, so the main thread's own allocations never reach the mixing thread's counts and
// counting needs no lock or atomic.
thread_local AllocationCounts tCounts;

void* allocate(std::size_t size) {
  if (tCounts.armed) ++tCounts.allocations;
  // malloc may return null for zero bytes; asking for at least one makes null mean failure only.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
  if (tCounts.armed) ++tCounts.allocations;
  auto a = static_cast<std::size_t>(align);
  // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at
  // 64 become (100 + 63) / 64 * 64 = 128.
  if (void* p = std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}

void release(void* p) {
  // Deleting null frees nothing, so it is not counted.
  if (!p) return;
  if (tCounts.armed) ++tCounts.frees;
  // free takes memory from malloc and aligned_alloc alike, which lets every form of delete below
  // share this function.
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::nothrow_t const&) noexcept {
  // The shared helper reports failure by throwing, and an exception leaving a noexcept function
  // would end the program.
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept {
  return operator new(size, std::nothrow);
}
void* operator new(std::size_t size, std::align_val_t align) {
  return allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return allocateAligned(size, align);
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

namespace orv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 100 placed sounds (half through the Taps room), a streamed file on Music
// and a radio station's ring on Stream, mixed period after period by a
// thread of its own.
void mixAllocatesNothing(bool binaural) {
  test::TempDir dir;
  fs::create_directories(dir / "Resources");
  fs::create_directories(dir / "program");
  // The library's presence beside the program is what selects the mode, so it must be in place,
  // and the program folder set, before the engine is made.
  if (binaural) fs::copy_file(ORV_PHONON_STANDIN, dir / "program/libphonon.so");
  paths::configure(dir / "Resources", dir / "data", "en");
  paths::setProgramDir(dir / "program");

  std::vector<float> tone(44100);
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = 0.1f * std::sin(0.37f * static_cast<float>(i));
  test::writeSound(dir / "loop.wav", tone, 1, 44100);
  test::writeSound(dir / "music.wav", tone, 1, 44100);
  test::writeSound(dir / "click.wav", std::vector<float>(441, 0.2f), 1, 44100);

  test::FakeAudio a(std::vector<std::string>(5, ""));
  AudioEngine& engine = *a.engine;
  ASSERT_EQ(engine.binauralAvailable(), binaural);
  engine.setPlace(Place::Taps);
  std::vector<std::unique_ptr<Sound>> sounds;
  for (int i = 0; i < 100; ++i) {
    auto sound = engine.loadPlaced(dir / "loop.wav", i % 2 ? Bus::Ambience : Bus::Effects);
    ASSERT_NE(sound, nullptr);
    // Pans run from -2.0 to 2.0 in steps of 0.1: i = 0 gives -2.0, i = 40 gives 2.0.
    sound->setPan(static_cast<float>(i % 41) / 10.0f - 2.0f);
    sound->setDistance(static_cast<float>(i % 5) + 0.5f);
    sound->setLooping(true);
    sound->play();
    sounds.push_back(std::move(sound));
  }
  auto music = engine.load(dir / "music.wav", Bus::Music, true);
  ASSERT_NE(music, nullptr);
  music->setLooping(true);
  music->play();
  StreamPlayer::Pcm radio(engine.sampleRate());
  std::vector<float> station(radio.ring.capacity() * 2);
  for (std::size_t i = 0; i < station.size(); ++i)
    station[i] = 0.1f * std::sin(0.01f * static_cast<float>(i));
  // The length is in frames, while the buffer holds two samples for each; the ring is filled once,
  // before mixing starts.
  radio.ring.write(station.data(), radio.ring.capacity());
  auto stream = engine.fromDataSource(&radio, Bus::Stream);
  ASSERT_NE(stream, nullptr);
  stream->play();
  engine.update();

  unsigned const period = a.fake->periodOf("");
  // The fatal assertions all come before the thread starts: they return from the function, and
  // destroying a thread that was not joined ends the program.
  ASSERT_GT(period, 0u);
  std::atomic<bool> mixed{false};
  // These results are plain variables: the mixer writes them, and the main thread reads them only
  // after the join.
  AllocationCounts seen;
  AllocationCounts check;
  float loudest = 0.0f;
  std::thread mixer([&] {
    // Allocated before arming, so the test's own buffer is not counted.
    std::vector<float> out(2 * std::size_t{period});
    // Run unarmed, so what the mix may set up in its first periods stays out of the counts.
    for (int i = 0; i < 10; ++i) a.fake->pull("", out.data(), period);  // the first periods
    tCounts.armed = true;
    for (int i = 0; i < 1000; ++i) {
      a.fake->pull("", out.data(), period);
      // The peak shows that the scene was really heard; a silent mix could pass the zero counts
      // without doing the work.
      for (float x : out) loudest = std::max(loudest, std::fabs(x));
    }
    tCounts.armed = false;
    seen = tCounts;
    // The counting itself works on this thread.
    tCounts = {};
    // Without this check, zero counts could also mean that the replaced operators were not in use.
    // The functions are called directly because a compiler may leave out a new expression and its
    // delete, but not these calls.
    tCounts.armed = true;
    ::operator delete(::operator new(16));
    tCounts.armed = false;
    check = tCounts;
    // Set last, since it ends the main thread's loop.
    mixed.store(true);
  });
  // The main thread's frames meanwhile: sounds move, one-shots come and go.
  for (int frame = 0; !mixed.load(); ++frame) {
    auto moved = static_cast<std::size_t>(frame) % sounds.size();
    sounds[moved]->setPan(static_cast<float>(frame % 9) / 4.0f - 1.0f);
    // Every fourth frame starts a one-shot, so sounds are also made during the armed periods, with
    // their allocations on the main thread.
    if (frame % 4 == 0) engine.playOnce(dir / "click.wav", Bus::Effects, 0.5f, 1.0f, 1.0f, 2.0f, 0);
    engine.update();
    std::this_thread::sleep_for(1ms);
  }
  // Makes the mixer's results visible here and must come before the expectations read them.
  mixer.join();
  EXPECT_EQ(check.allocations, 1);
  EXPECT_EQ(check.frees, 1);
  EXPECT_GT(loudest, 0.05f);
  EXPECT_EQ(seen.allocations, 0);
  EXPECT_EQ(seen.frees, 0);
}

TEST(MixAllocation, NoneOnTheMixingThreadWithPlainPanning) { mixAllocatesNothing(false); }

TEST(MixAllocation, NoneOnTheMixingThreadWithBinauralRendering) { mixAllocatesNothing(true); }

}  // namespace
}  // namespace orv
