#pragma once
// A President table in the frame's context over the build's phrases and
// sounds (every queued sound ends at once), with game storage in its data
// folder.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/storage.h"
#include "frame_fixture.h"
#include "games/president/table.h"
#include "stacked.h"

namespace orv::president::test {

class TableTest : public orv::test::FrameTest {
 protected:
  TableTest();

  // What was handed to the speech output since the last call (after drain()).
  std::vector<std::string> spoken();
  // Alternates frames of `dt` and draining speech until `done` holds or
  // `frames` frames passed; true when it held.
  bool playUntil(std::function<bool()> const& done, int frames = 2000, double dt = 0.25);
  // The table made local and seated at the stacked game, player at seat 0.
  void seat(Stack const& s);
  void press(Action action, bool repeat = false);
  nlohmann::json& stored() { return storage.game("president"); }

  Storage storage;
  std::size_t seen = 0;  // speech calls already returned by spoken()
  std::unique_ptr<PresidentTable> owned = std::make_unique<PresidentTable>(false);
  PresidentTable& table = *owned;
};

}  // namespace orv::president::test
