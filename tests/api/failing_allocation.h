#pragma once
// Makes one allocation fail, to show that an entry point survives running
// out of memory. This test program replaces the global operator new: while
// nothing is armed it allocates as usual.

namespace orv::test {

// The next allocation on the calling thread throws std::bad_alloc; the ones
// after it succeed again.
void failNextAllocation();
// Whether an armed failure is still waiting (no allocation came yet).
bool allocationFailureArmed();

}  // namespace orv::test
