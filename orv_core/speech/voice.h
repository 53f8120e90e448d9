#pragma once
// How callers speak: through a voice that carries its owner (included by
// speech.h).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "speech/speech.h"

namespace orv {

// Queues items on its owner's account.
class Speech::Voice {
 public:
  Voice(Speech& speech, Owner owner) : speech(&speech), who(owner) {}
  Owner owner() const { return who; }

  // Queues a text and records it in the history.
  void say(std::string const& text) const;
  // Queues and records a text that goes unsaid if, when its turn comes,
  // `fresh` answers false (a time left that a newer one overtook).
  void sayWhile(std::string const& text, std::function<bool()> fresh) const;
  // Queues a text that must never reach the debug log (a recovery key); the
  // history records `recorded` in its place (nothing when it is empty).
  void sayPrivate(std::string const& text, std::string const& recorded) const;
  // Queues a text without recording it (menu titles).
  void sayTitle(std::string const& text) const;
  // Queues a menu line: offered to the output's line display, not recorded,
  // not a subtitle.
  void line(std::string const& text) const;
  void pause(double seconds) const;
  // Queues a sound file (already resolved to a path); with a pan it is placed.
  void sound(std::filesystem::path const& path, std::optional<float> pan, float volume, float distance,
             Bus bus) const;
  // Queues code to run once everything queued before it is over.
  void then(std::function<void()> fn) const;
  // Interrupts, then speaks text before whatever was left. Not recorded.
  // Said by anyone but a game, it leaves a game's lines (the one cut
  // begins again from its start) to be said after it: only a game drops
  // its own lines.
  void sayNow(std::string const& text) const;
  // As sayNow, for a text that goes unsaid, or is cut, once `fresh`
  // answers false (a warning of time running out, the move made).
  void sayNowWhile(std::string const& text, std::function<bool()> fresh) const;
  // The word on a key that does nothing now (not the player's turn): the
  // player's answer, placed as one (after this owner's lines, which tell
  // what was decided, else first), queued once however often the key
  // comes, and unsaid if `fresh` (when given) answers false by then (the
  // turn came). Not recorded.
  void sayAfterOwn(std::string const& text, std::function<bool()> fresh = {}) const;
  // The player's turn, as sayWhile: queued after this owner's lines, and
  // ahead of other people's news, whose line being said is cut for it
  // (said again after it, see cutOthers).
  void sayTurn(std::string const& text, std::function<bool()> fresh) const;
  // The answer to a key that leaves this owner's lines to be said (the
  // save key after settle()): recorded, said at once ahead of them; the
  // line being said is cut and begun again after it.
  void sayFirst(std::string const& text) const;
  // As sayNow, for a private text: interrupts, never logged, not recorded.
  void sayNowPrivate(std::string const& text) const;
  // As sayNow, for a menu line (the answer to a key in a menu): another
  // player's words being said are cut and said again after it.
  void lineNow(std::string const& text) const;
  // Queues another player's words, recorded (`secret`: never logged;
  // `toMe`: addressed to the player, as a private line or a mention). No
  // one's stop or interruption drops them, only the silence key; one cut
  // by an answer is said again after it, once (see Speech::cutOthers).
  // `fresh`: as in sayWhile (a table's line, once the player has left it).
  void sayTheirs(std::string const& text, bool secret, bool toMe = false, std::function<bool()> fresh = {}) const;
  // Queues and records a line that another player caused (comings and
  // goings, a table's changes; `toMe`: an invitation or a request to the
  // player): such lines, and another player's words, never wait for more
  // than kOthersSeconds of speech in all, the oldest dropped first and
  // counted in a note said where speech falls quiet (see others_news.h).
  void sayOthers(std::string const& text, bool toMe = false, std::function<bool()> fresh = {}) const;
  // As sayOthers, for someone who came (`came`) or left: many of these
  // waiting are said as one sum (see crowdText).
  void sayComing(std::string const& text, bool came) const;

  // The queue's own state, for code that holds only a voice.
  Speech& queue() const { return *speech; }
  History& history() const { return speech->history; }
  // Nothing of this owner's is being said, waits or is kept: what it cut
  // or queued is over, whatever others still say.
  bool idle() const { return speech->idleFor(who); }
  // This owner's lines only: the current one if it is its own, its queued
  // and kept texts and sounds other than Effects; pauses before them,
  // callbacks and Effects sounds stay. A game's first text after it in the
  // same frame is its answer: said at once, it cuts another player's words
  // being said, which are said again after what the game queues in that
  // frame (see Speech::answer).
  void interrupt() const { speech->interruptOwn(who); }
  // Everything this owner queued or had kept, the current item if it is
  // its own; callbacks never run. Another's line goes on, or, for a game,
  // is cut by its answer as after interrupt().
  void stop() const { speech->stopOwn(who); }
  // Before a key that leaves or saves: this owner's answers to keys go,
  // what it told of the game (a result already decided) is said first.
  void settle() const { speech->settleOwn(who); }
  // What this owner queues after it in this frame is the game's own course
  // (the dealer's play once the player's part is done), no longer the
  // answer to the key: settle() keeps it.
  void endAnswer() const { speech->endAnswer(who); }

 private:
  Speech* speech;
  Owner who;
};

// Lends an owner's voice to another for as long as it lives: what `from`
// queues meanwhile is queued on `to`'s account (a game's help, said for
// the help and not as the game's narration).
class Speech::Lend {
 public:
  Lend(Speech& speech, Owner from, Owner to);
  ~Lend();
  Lend(Lend const&) = delete;
  Lend& operator=(Lend const&) = delete;

 private:
  Speech& speech;
  Owner from;
};

inline Speech::Voice Speech::as(Owner owner) { return Voice(*this, owner); }

}  // namespace orv
