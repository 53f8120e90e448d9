// The gate every callback passes: once closed, no call reaches the host, and
// closing returns only after a call already inside the host has returned.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "api/host_gate.h"

namespace {

using namespace std::chrono_literals;

// The callbacks reach this through context. Its members are atomic because the caller thread and
// the test's own thread use them at the same time.
struct Host {
  std::atomic<int> calls{0};
  std::atomic<bool> inside{false};
  std::atomic<bool> release{false};
};

TEST(HostGate, ClosingWaitsForTheCallInsideAndDropsEveryLaterOne) {
  Host host;
  orv_host given{};
  given.context = &host;
  given.open_file = [](void* c, char const*) {
    auto& h = *static_cast<Host*>(c);
    ++h.calls;
    h.inside = true;
    while (!h.release) std::this_thread::sleep_for(1ms);
    // Not 0, so that this answer differs from the 0 of a dropped call.
    return 7;
  };
  given.vibrate = [](void* c, int) { ++static_cast<Host*>(c)->calls; };
  orv::api::HostGate gate(given);
  orv_host const table = gate.table();
  EXPECT_EQ(table.speak, nullptr) << "a slot the host left empty stays empty";
  ASSERT_NE(table.vibrate, nullptr);

  int answer = 0;
  std::thread caller([&] { answer = table.open_file(table.context, "x"); });
  while (!host.inside) std::this_thread::sleep_for(1ms);
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    gate.close();
    closed = true;
  });
  // Gives close() time to return too early, which would set closed before the check.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(closed) << "a call is still inside the host";
  // Released before the joins: the caller spins inside open_file until then, and the joins would
  // wait for ever.
  host.release = true;
  closer.join();
  caller.join();
  EXPECT_EQ(answer, 7);

  EXPECT_EQ(table.open_file(table.context, "y"), 0) << "dropped: answered 0";
  table.vibrate(table.context, 1);
  // The one call is the first open_file; a dropped call leaves the count alone.
  EXPECT_EQ(host.calls, 1);
}

}  // namespace
