// The capture, network, sending and mixing threads of voice chat allocate
// and free nothing in the steady state. This program's allocation functions
// (operator new and the C library's malloc family, which libopus and libsoxr
// use) count their calls on a thread that armed them; each thread arms them
// after a few warm-up blocks. The sanitizers bring allocators of their own,
// so this runs in the plain build only.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "voice_fixture.h"

#if !ORV_SANITIZED

namespace {

struct AllocationCounts {
  bool armed = false;
  long allocations = 0;
  long frees = 0;
};
thread_local AllocationCounts tCounts;

void counted() {
  if (tCounts.armed) ++tCounts.allocations;
}
void released(void* p) {
  if (p && tCounts.armed) ++tCounts.frees;
}

}  // namespace

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) noexcept {
  counted();
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
  counted();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) noexcept {
  counted();
  return __libc_realloc(p, size);
}
void free(void* p) noexcept {
  released(p);
  __libc_free(p);
}
void* aligned_alloc(std::size_t align, std::size_t size) noexcept {
  counted();
  return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) noexcept {
  counted();
  void* p = __libc_memalign(align, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}

void* operator new(std::size_t size) {
  if (void* p = malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  auto a = static_cast<std::size_t>(align);
  if (void* p = aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { free(p); }

namespace orv::test {
namespace {

// Runs `step` `warm` times, then `counted` times armed; the counts.
template <class Step>
AllocationCounts countOn(int warm, int counted, Step step) {
  for (int i = 0; i < warm; ++i) step(i);
  tCounts = {};
  tCounts.armed = true;
  for (int i = warm; i < warm + counted; ++i) step(i);
  tCounts.armed = false;
  return tCounts;
}

// Sends without keeping anything; counts its own thread once warmed up.
class QuietTransport final : public net::Transport {
 public:
  void connect(std::string const&, int, std::string const&) override {}
  void send(std::string const&) override {}
  void close() override {}
  bool sendsBinary() const override { return true; }
  void sendBinary(std::string const&) override {
    int const n = ++sent;
    if (n == 10) {
      tCounts = {};
      tCounts.armed = true;
    } else if (n == 210) {
      tCounts.armed = false;
      seen = tCounts;
      done.store(true);
    }
  }
  std::atomic<int> sent{0};
  std::atomic<bool> done{false};
  AllocationCounts seen;
};

TEST(VoiceAllocation, TheCountingWorks) {
  auto const c = countOn(0, 1, [](int) {
    ::operator delete(::operator new(16));
    free(malloc(16));
  });
  EXPECT_EQ(c.allocations, 2);
  EXPECT_EQ(c.frees, 2);
}

void noAllocationAtRate(unsigned outputRate) {
  VoiceRig rig({.outputRate = outputRate});
  QuietTransport quiet;
  rig.voice.reset();
  rig.voice = std::make_unique<VoiceChat>(*rig.engine, quiet, rig.clock);
  VoiceChat& voice = *rig.voice;
  std::vector<VoiceChat::Person> room;
  char const* names[] = {"Ann", "Bob", "Cy", "Dee", "Eve", "Fay", "Gus", "Hal"};
  for (int i = 0; i < 8; ++i) room.push_back({names[i], static_cast<float>(i) / 4.0f - 1.0f, 1.0f + i});
  voice.setRoom(room);
  ASSERT_TRUE(voice.setMicOpen(true));
  ASSERT_TRUE(voice.setMonitor(true));
  rig.engine->update();

  auto const speech = tone(48000, 220.0f, 0.4f);
  auto const packets = encodeAll(speech);

  AllocationCounts capture, network, mixing;
  std::thread capturing([&] {
    capture = countOn(20, 300, [&](int i) {
      rig.fake->feed("", speech.data() + (static_cast<std::size_t>(i) * 480) % speech.size(), 480);
    });
  });
  // Every 50th frame of a talker is lost: concealed on the way.
  std::vector<std::string> frames;
  for (int i = 0; i < 320; ++i)
    for (char const* name : names)
      frames.push_back(serverFrame(name, static_cast<std::uint16_t>(i + i / 50),
                                   packets[static_cast<std::size_t>(i) % packets.size()]));
  std::thread receiving([&] {
    network = countOn(20, 300, [&](int i) {
      for (std::size_t k = 0; k < 8; ++k) voice.receive(frames[static_cast<std::size_t>(i) * 8 + k]);
    });
  });
  unsigned const period = rig.fake->periodOf("");
  std::vector<float> out(2 * std::size_t{period});
  float loudest = 0.0f;
  std::thread mixer([&] {
    mixing = countOn(50, 1000, [&](int) {
      rig.fake->pull("", out.data(), period);
      for (float x : out) loudest = std::max(loudest, std::abs(x));
    });
  });
  capturing.join();
  receiving.join();
  mixer.join();
  for (int i = 0; i < 500 && !quiet.done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(quiet.done.load());

  EXPECT_GT(loudest, 0.01f);
  EXPECT_EQ(capture.allocations, 0);
  EXPECT_EQ(capture.frees, 0);
  EXPECT_EQ(network.allocations, 0);
  EXPECT_EQ(network.frees, 0);
  EXPECT_EQ(mixing.allocations, 0);
  EXPECT_EQ(mixing.frees, 0);
  EXPECT_EQ(quiet.seen.allocations, 0);
  EXPECT_EQ(quiet.seen.frees, 0);
  rig.voice.reset();
}

TEST(VoiceAllocation, NoneOnTheVoiceThreadsAtTheVoiceRate) { noAllocationAtRate(0); }

// A device at 44.1 kHz: the voices pass the resampler on the mixing thread.
TEST(VoiceAllocation, NoneOnTheVoiceThreadsWhenTheMixIsResampled) { noAllocationAtRate(44100); }

}  // namespace
}  // namespace orv::test

#else

TEST(VoiceAllocation, CountedInThePlainBuildOnly) { GTEST_SKIP() << "the sanitizers allocate for themselves"; }

#endif
