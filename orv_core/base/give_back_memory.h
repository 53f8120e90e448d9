#pragma once
// Handing freed memory back to the system. The allocator keeps what a
// flood's large lists freed for later use, so the process stays as large as
// its peak; once such lists are let go, the free pages are returned.

namespace orv {

// Returns the allocator's free pages to the system, where the C library
// can (glibc); elsewhere nothing happens. Costs a walk of the heap: call it
// when large lists were let go, not every frame.
void giveBackMemory();

// Has every large block (a server's message text of megabytes) mapped apart
// and unmapped the moment it is freed, for the whole process: glibc would
// otherwise, once such a block was freed, raise its threshold and keep the
// next ones in its heap, where they stay resident after the flood. Once per
// process; elsewhere nothing happens.
void mapLargeBlocksApart();

}  // namespace orv
