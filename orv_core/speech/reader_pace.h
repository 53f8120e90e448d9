#pragma once
// How long the screen reader takes to say a text, learnt from the texts it
// said to their end: a share of the minute kept by what is heard must know
// a line's time before the line begins. A reader takes a while to start and
// then speaks at its rate, so a text no shorter than one it said takes at
// most that one's time scaled by the length, and a shorter one at most that
// one's time: the least of those bounds over the last texts heard is the
// time expected. An output that cannot report is paced by the queue's own
// estimate, which is then the time a text takes.

#include <algorithm>
#include <cstddef>
#include <deque>
#include <limits>
#include <utility>

namespace orv {

class ReaderPace {
 public:
  // Texts kept to learn from: the reader's rate changed in the settings
  // shows within this many.
  static constexpr std::size_t kKept = 16;
  // Before the reader said anything to its end: as slow as readers are
  // set, this many characters a second after kSlowStart.
  static constexpr double kSlowestRate = 10.0;
  static constexpr double kSlowStart = 0.3;

  // A text begins: whether the output reports its end.
  void begins(bool reports) { this->reports = reports; }
  // A text of that many characters (as heard) the reader reported said to
  // its end, `seconds` after it began.
  void heard(std::size_t characters, double seconds) {
    said.emplace_back(std::max<std::size_t>(1, characters), seconds);
    if (said.size() > kKept) said.pop_front();
  }
  // The time a text of that many characters is expected to take;
  // `estimate` is the queue's own.
  double seconds(std::size_t characters, double estimate) const {
    if (!reports) return estimate;
    auto const length = static_cast<double>(std::max<std::size_t>(1, characters));
    if (said.empty()) return kSlowStart + length / kSlowestRate;
    double least = std::numeric_limits<double>::max();
    for (auto const& [n, took] : said) {
      double const saidLength = static_cast<double>(n);
      least = std::min(least, length >= saidLength ? took * length / saidLength : took);
    }
    return least;
  }

 private:
  bool reports = false;
  std::deque<std::pair<std::size_t, double>> said;  // (characters, seconds) of texts heard to their end
};

}  // namespace orv
