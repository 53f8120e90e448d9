#pragma once
// Counting the allocations of one thread: a test program compiled with this
// file has allocation functions (operator new and the C library's malloc
// family, which the audio and codec libraries use) that count their calls on
// a thread while it is armed. The sanitizers bring allocators of their own,
// so the counting exists in the plain build only.

#if !ORV_SANITIZED

#include <functional>

namespace orv::test {

struct AllocationCounts {
  long allocations = 0;
  long frees = 0;
};

// Runs `work` on the calling thread and counts what it allocates and frees.
AllocationCounts countAllocations(std::function<void()> const& work);

// The same for a span that starts and ends in different calls, on the
// calling thread: counting starts from zero and stops with its counts.
void startCountingAllocations();
AllocationCounts stopCountingAllocations();

}  // namespace orv::test

#endif
