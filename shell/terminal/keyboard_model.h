#pragma once
// What the program believes of the keyboard's auto-repeat, apart from how
// each key's copies are read: the figures, where they came from, and what
// undoes them.
// - Told: the system's answer. Trusted from the first key; only another
//   answer replaces it. A question left unanswered (a display that is slow
//   or stopped) keeps what was told and learned.
// - Learned: what a hold's own stream showed, by copies no hand makes. It
//   stands beside what was told and is used only where it plainly
//   disagrees with it (a first delay off by more than a link's slack, an
//   interval by more than a fifth, as a long steady run shows it); another
//   answer from the system drops it. A first delay other than the one
//   believed, at the same interval, is taken only once two holds show it;
//   holds that show the one believed again bring it to their mean. A
//   run's first gap is no first delay a tap waits on until a hold's own
//   first repeat shows it: it may be a tap's before a hold whose first
//   delay is about its interval.
// - Guessed: where nothing is told or learned, the shape of copies at a
//   hand's pace (a first gap, then a steady run longer than a player's
//   taps keep). Never made where figures are told; undone by the first
//   copy that contradicts it (one where the guessed repeat would put
//   none) before the hold confirms it, after which a guess needs a run
//   twice as long; dropped where the hold stops at the copy it was made
//   on, as a run of taps does.
// A run of copies at a hand's pace twice as long as a guess needs, and as
// quick as one, is a hold's own stream too: it corrects what is told where
// it plainly disagrees.

#include <chrono>
#include <optional>

#include "repeat_settings.h"

namespace orv::shell {

class KeyboardModel {
 public:
  enum class From { Told, Learned, Guessed };
  struct Belief {
    RepeatSettings figures;
    From from;
    bool operator==(Belief const&) const = default;
  };

  // Steady gaps after a first gap of another length that make copies at a
  // hand's pace a hold: more than a player's taps stepping through lines
  // at an even pace show (after a pause, four or five even ones).
  static constexpr int kShapeRun = 6;

  // The system's answer; nullopt (no answer) keeps what is believed.
  void tell(std::optional<RepeatSettings> answer);
  // A hold's stream showed these figures; `run`: a long steady run of
  // copies at a hand's pace, whose interval is plain to within a fifth;
  // `delayShown`: its first delay was a first repeat's, not a run's first
  // gap.
  void learn(RepeatSettings shown, bool run = false, bool delayShown = true);
  // Taps shaped like a hold, where nothing else is known: taken unless
  // something is told or learned.
  bool guess(RepeatSettings shape);
  // A copy came where the guessed repeat puts none: the guess goes.
  void contradict();
  // The hold guessed stopped at once: the guess goes, though nothing
  // contradicted it.
  void dropGuess();

  // What is believed now: learned where it plainly disagrees with what was
  // told, else told, else learned, else guessed.
  std::optional<Belief> belief() const;
  std::optional<RepeatSettings> figures() const {
    auto const b = belief();
    return b ? std::optional<RepeatSettings>(b->figures) : std::nullopt;
  }
  // What is believed for sure (told or learned): a guess governs only the
  // hold it was made in, never how a tap is read.
  std::optional<RepeatSettings> sure() const {
    auto const b = belief();
    return b && b->from != From::Guessed ? std::optional<RepeatSettings>(b->figures) : std::nullopt;
  }
  std::optional<RepeatSettings> told() const { return told_; }
  std::optional<RepeatSettings> learned() const { return learned_; }
  bool guessed() const { return guess_.has_value() && !told_ && !learned_; }
  // Whether a guess may be made now.
  bool mayGuess() const { return !told_ && !learned_; }
  // The steady gaps a run of copies at a hand's pace needs to be a hold:
  // twice as many to correct what is told or learned, and once a guess
  // was undone.
  int shapeRun() const { return undone_ > 0 || !mayGuess() ? 2 * kShapeRun : kShapeRun; }
  int guessesUndone() const { return undone_; }
  // Whether the first delay believed was told or shown by a hold's own
  // first repeat. A run of copies shows only the interval plainly: its
  // first gap may be a tap's before a hold whose first delay is about its
  // interval.
  bool delayShown() const {
    auto const b = belief();
    return b && (b->from == From::Told || (b->from == From::Learned && delaysShown_ > 0));
  }

 private:
  std::optional<RepeatSettings> told_;
  std::optional<RepeatSettings> learned_;
  std::optional<RepeatSettings> guess_;
  // A first delay a hold showed against what was told, until another does.
  std::optional<std::chrono::milliseconds> delaySeen_;
  int undone_ = 0;
  // Holds whose first repeat showed the first delay learned: it is their
  // mean, the latest weighing no less than one in kDelaysAveraged. None:
  // it was taken from a run's first gap.
  static constexpr int kDelaysAveraged = 8;
  int delaysShown_ = 0;
};

// First delays within a link's slack of each other, intervals within a fifth
// (or 20 ms): as close as a run of copies shows them.
bool agree(RepeatSettings const& a, RepeatSettings const& b);
// An interval read from a long steady run is far closer than a link moves
// one gap: within a fifth of it, or 20 ms.
bool sameInterval(std::chrono::milliseconds a, std::chrono::milliseconds b);

}  // namespace orv::shell
