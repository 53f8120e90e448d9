#pragma once
// What a cover held and what was said around it, read from the program's
// debug log: the lines a cover took from the game ("speech: held"), the
// texts said while it covered the game and those said after it was taken
// away, up to the last held line said again and as many lines again behind
// it (where a held block said twice would be). For the end-to-end tests that
// cover a game through a host's keys.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace orv::test {

struct CoverLog {
  // The log's size now: where a cover's or an uncover's lines begin.
  static std::size_t mark(std::filesystem::path const& log);

  // Reads the log from `covered` (marked before the cover's key) with the
  // uncover's key marked at `uncovered`. True once every held line has been
  // said after `uncovered`, in order.
  bool read(std::filesystem::path const& log, std::size_t covered, std::size_t uncovered);
  // Each held line said once after the cover and none under it, and none of
  // the cover's own lines said again (gtest expectations). `restated`: the
  // return says where the player is (a side view left for the game view),
  // which may repeat a held line.
  void expectSaidOnce(bool restated = false) const;

  // The first hold after the cover, its texts in order; where the backlog
  // passed the queue's bound, only those kept to be said after it.
  std::vector<std::string> held;
  // Texts said between that hold and the uncover's key.
  std::vector<std::string> under;
  // Texts said after the uncover's key, up to the last held one and as many
  // lines again.
  std::vector<std::string> after;
};

}  // namespace orv::test
