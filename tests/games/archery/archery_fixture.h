#pragma once
// The archery tests' context: the frame fixture with game storage, and the
// phrases of the real English file turned into their keys followed by their
// arguments ("archery.online_points n=7 name=Bot 1"), so a test reads what
// was said without depending on the wording.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/storage.h"
#include "frame_fixture.h"

namespace orv::test {

class ArcheryTest : public FrameTest {
 protected:
  ArcheryTest();

  // Steps the speech queue in 50 ms frames, pulling the mix each time, until
  // something audible plays; false when nothing did within `seconds`. Only
  // sounds made loud() are audible.
  bool heard(double seconds = 60);
  // How many spoken texts begin with `start`.
  long saidStarting(std::string const& start);

  Storage storage;
  std::vector<int> vibrations;
};

}  // namespace orv::test
