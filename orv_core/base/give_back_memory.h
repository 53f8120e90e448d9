#pragma once
// Handing freed memory back to the system. The allocator keeps what a
// flood's large lists freed for later use, so the process stays as large as
// its peak; once such lists are let go, the free pages are returned.

namespace orv {

// Returns the allocator's free pages to the system, where the C library
// can (glibc); elsewhere nothing happens. Costs a walk of the heap: call it
// when large lists were let go, not every frame.
void giveBackMemory();

}  // namespace orv
