#pragma once
// How the host process's allocator keeps blocks of megabytes. The game
// server's messages reach the host as texts of up to 16 MiB, copied by the
// socket and the core, on the network thread and the core's reading thread.
// glibc raises its threshold for mapping a block apart once such a block is
// freed; the next ones then come from those threads' own heaps, whose free
// top the C library does not hand back on request, and a flood's texts stay
// resident after it. The setting is the whole process's, so it is the
// host's to make, once, before its first connection.

namespace orv::host {

// Has every block of a megabyte or more mapped apart and unmapped the moment
// it is freed (glibc); elsewhere nothing happens. Once per process; later
// calls do nothing.
void mapLargeBlocksApart();

}  // namespace orv::host
