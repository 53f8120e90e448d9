#pragma once
// A context for the poker table tests (the frame's, over the build's phrases,
// sounds and dealer's voice) with game storage in its data folder and a host
// form that the test answers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/storage.h"
#include "frame/input.h"
#include "frame_fixture.h"
#include "games/poker/table.h"
#include "poker_fixture.h"

namespace orv::poker::test {

class PokerTableTest : public orv::test::FrameTest {
 protected:
  PokerTableTest();

  // Whether a spoken text begins with the fixed start of a phrase.
  bool saidStart(std::string const& key) const;
  // The queued items: dealer takes by line key, other sounds by file name,
  // pauses as "pause", texts as they stand.
  std::vector<std::string> queued() const;
  // A new local table started over the stored "poker" object.
  std::unique_ptr<PokerTable> start();
  // A local table reopening the game `g` (with default characters) from the
  // saved record `slot`; its greeting has been spoken.
  std::unique_ptr<PokerTable> reopen(Game const& g, long long slot = 0);
  // Frames of `dt` with speech drained between them, until `done` holds;
  // false when `frames` frames passed first.
  bool playUntil(PokerTable& t, std::function<bool()> const& done, int frames = 2000, double dt = 0.25);
  void key(PokerTable& t, Action action, bool repeat = false);
  nlohmann::json& stored() { return storage.game("poker"); }

  Storage storage;
  // Answers of the host's form, oldest first, and the forms shown.
  std::vector<std::string> typed;
  std::vector<std::string> formTitles;
  std::vector<std::string> formValues;
};

}  // namespace orv::poker::test
