#pragma once
// This test program's fsync: every call is noted by the path of its
// descriptor and then carried out, unless a test holds the disk, in which
// case it waits (a disk that stalls) until released.

#include <string>
#include <vector>

namespace orv::test {

// The paths forced to disk since the last call, in order.
std::vector<std::string> takeSynced();

// While held, every fsync waits; releasing lets the waiting ones go on.
void holdDisk(bool hold);

// While failing, every fsync answers EIO (a disk that gives up).
void failDisk(bool fail);

}  // namespace orv::test
