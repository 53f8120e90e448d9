#pragma once
// The terminal's bytes, with the time each piece came, turned into the
// events the program acts on: the key reader's keys and reports, a lone
// Escape once nothing followed it for a moment (or the next read brought
// another ESC: a terminal writes a key's sequence at once), a paste once its
// end came (or nothing more for a second), and, where the terminal reports
// no key releases, a held key told from presses by its timing (KeyRepeats),
// with the keyboard's repeat settings asked of the system where it tells.
// Copies of one key that come within kBunch of each other are one read's:
// a stall lets go of what it held in reads that far apart (its sender
// writes each copy on its own, and the reader wakes on the first), and no
// hand presses a key twice so quickly. So each key waits that long to be
// judged.
// Every event carries the time it was made (TermEvent::at), however long
// it waited to be told. Times are given by the caller, so tests need no
// clock.

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "key_facts.h"
#include "key_reader.h"
#include "key_repeats.h"
#include "repeat_settings.h"

namespace orv::shell {

class KeyInput {
 public:
  using Time = KeyRepeats::Time;

  // How long a lone ESC waits for the rest of a sequence before it counts
  // as the Escape key.
  static constexpr auto kEscapeWait = std::chrono::milliseconds(50);
  // How close two reads' copies of a key come and are still one read's.
  static constexpr auto kBunch = key_facts::kStallSpread + std::chrono::milliseconds(2);
  // How long a paste whose end has not come waits for more of it.
  static constexpr auto kPasteWait = std::chrono::seconds(1);
  // How often the system's answer is taken again, so that a change made
  // meanwhile is followed.
  static constexpr auto kAskEvery = std::chrono::seconds(2);

  // Where the keyboard's repeat settings are asked (none: learned only). Its
  // read() is called between reading a key and acting on it: it must answer
  // at once (see AskedAside).
  void setRepeatSource(std::unique_ptr<RepeatSource> source) { source_ = std::move(source); }

  // The bytes one read brought at `now`.
  std::vector<TermEvent> feed(std::string_view bytes, Time now);
  // What the time settles by `now`, when the input was found empty.
  std::vector<TermEvent> expire(Time now);
  // When expire() next settles something; nullopt when nothing waits.
  std::optional<Time> due() const;
  // Events taken but not used (what followed the end of a typed line) come
  // first again from the next feed() or expire().
  void unread(std::vector<TermEvent> events);
  // Keys let go elsewhere (the focus went, the program stops): what waited
  // to be told from a held key's repeat is pressed, a hold let go.
  std::vector<TermEvent> letGo(Time now);
  // The key last pressed, whose repeats and release may still come.
  std::optional<KeyEvent> inHand() const { return timed_ ? repeats_.inHand() : std::nullopt; }
  void setLineFeedIsCtrlJ(bool on) { reader_.setLineFeedIsCtrlJ(on); }
  // Keys piped in come all at once, with no timing to tell a held key by:
  // there every key is a press (the default is a terminal's timing).
  void setTimed(bool on) { timed_ = on; }
  // True once the terminal reported the kitty flag for key event types.
  bool releasesReported() const { return releasesReported_; }
  // The repeat settings a hold's own stream showed, if any.
  std::optional<RepeatSettings> learned() const { return repeats_.model().learned(); }

 private:
  void pass(std::vector<TermEvent> const& events, Time at, std::vector<TermEvent>& out);
  // Judges the copies of a key gathered from reads close together.
  void judgeBunch(std::vector<TermEvent>& out);
  // Whether more may join the bunch (bytes the reader holds back), and
  // whether nothing more can by `now`.
  bool bunchOpen() const;
  bool bunchClosed(Time now) const;
  bool timed(TermEvent const& e) const;
  std::vector<TermEvent> takeUnread();
  // The latest time up to which all that came is known: `now`, or the last
  // bytes' time while the reader holds some back.
  Time heardUpTo(Time now) const;
  void askSystem(Time now);
  // The ESCs the reader holds back, and the Escapes read with them, told at
  // `at` as one read's copies.
  void escapes(Time at, std::vector<TermEvent>& out);
  // Escapes read with ESCs held back that turned out to start a sequence.
  void passEscapesRead(std::vector<TermEvent>& out);

  KeyReader reader_;
  KeyRepeats repeats_;
  std::deque<TermEvent> unread_;
  bool releasesReported_ = false;
  bool timed_ = true;
  Time lastByte_{};
  std::unique_ptr<RepeatSource> source_;
  std::optional<Time> asked_;
  std::vector<TermEvent> escapesRead_;  // Escapes held back with the reader's ESCs
  // Copies of a key gathered from reads close together, the first's time
  // and the latest's.
  struct Bunch {
    TermEvent key;
    int count = 0;
    Time at;
    Time latest;
  };
  std::optional<Bunch> bunch_;
};

}  // namespace orv::shell
