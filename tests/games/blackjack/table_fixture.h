#pragma once
// A context for the blackjack tests (the frame's, over the build's phrases,
// sounds and dealer's voice) with game storage in its data folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/storage.h"
#include "frame/input.h"
#include "frame_fixture.h"
#include "games/blackjack/table.h"

namespace orv::test {

class BlackjackTest : public FrameTest {
 protected:
  BlackjackTest();

  // The line key a take of the dealer's voice was recorded for.
  static std::string keyOf(std::filesystem::path const& take);
  // The dealer's takes waiting in the speech queue, by line key, in order;
  // a pause between two of them is listed as "pause".
  std::vector<std::string> queuedTakes() const;

  // A table started over the stored "blackjack" object, whose shoe deals
  // `first` and then `filler` cards of a fresh shuffle: the saved-table
  // hand-over "open" carries the shoe, with `table` adding its other
  // members (bots, hands, dealt). Its welcome has been spoken.
  std::unique_ptr<BlackjackGame> open(std::vector<blackjack::Card> const& first, nlohmann::json table = {},
                                      std::size_t filler = 300);
  // A press of `action` at the table (not through the stack).
  void key(BlackjackGame& game, Action action, bool repeat = false);
  // The card name, as the table says it.
  std::string name(blackjack::Card c) const;

  Storage storage;
};

}  // namespace orv::test
