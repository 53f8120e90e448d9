#pragma once
// Counting the allocations of one thread: this test program's allocation
// functions (operator new and the C library's malloc family) count their
// calls on a thread while it runs countAllocations. The sanitizers bring
// allocators of their own, so the counting exists in the plain build only.

#if !ORV_SANITIZED

#include <functional>

namespace orv::test {

struct AllocationCounts {
  long allocations = 0;
  long frees = 0;
};

// Runs `work` on the calling thread and counts what it allocates and frees.
AllocationCounts countAllocations(std::function<void()> const& work);

}  // namespace orv::test

#endif
