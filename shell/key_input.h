#pragma once
// The terminal's bytes, with the time each piece came, turned into the
// events the program acts on: the key reader's keys and reports, a lone
// Escape once nothing followed it for a moment, a paste once its end came
// (or nothing more for a second), and, where the terminal reports no key
// releases, a held key told from presses by its timing (HeldKeys). Times are
// given by the caller, so tests need no clock.

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include "held_keys.h"
#include "key_reader.h"

namespace orv::shell {

class KeyInput {
 public:
  using Time = HeldKeys::Time;

  // How long a lone ESC waits for the rest of a sequence before it counts
  // as the Escape key.
  static constexpr auto kEscapeWait = std::chrono::milliseconds(50);
  // How long a paste whose end has not come waits for more of it.
  static constexpr auto kPasteWait = std::chrono::seconds(1);

  std::vector<TermEvent> feed(std::string_view bytes, Time now);
  // What the time settles by `now`.
  std::vector<TermEvent> expire(Time now);
  // When expire() next settles something; nullopt when nothing waits.
  std::optional<Time> due() const;
  // A typed line takes the keys: the key in hand is forgotten.
  void forget() { held_.forget(); }
  void setLineFeedIsCtrlJ(bool on) { reader_.setLineFeedIsCtrlJ(on); }
  // Keys piped in come all at once, with no timing to tell a held key by:
  // there every key is a press (the default is a terminal's timing).
  void setTimed(bool on) { timed_ = on; }
  // True once the terminal reported the kitty flag for key event types.
  bool releasesReported() const { return releasesReported_; }

 private:
  void pass(std::vector<TermEvent> const& events, Time now, std::vector<TermEvent>& out);

  KeyReader reader_;
  HeldKeys held_;
  bool releasesReported_ = false;
  bool timed_ = true;
  Time lastByte_{};
};

}  // namespace orv::shell
