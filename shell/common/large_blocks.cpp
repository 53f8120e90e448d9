#include "large_blocks.h"

#include <cstdlib>  // defines __GLIBC__ where it is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orv::host {

void mapLargeBlocksApart() {
#if defined(__GLIBC__)
  // Setting the threshold also ends its raising.
  static bool const set = ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024) != 0;
  (void)set;
#endif
}

}  // namespace orv::host
