#pragma once
// The one queue through which the core talks to the player: texts for the
// screen reader, pauses, sounds and callbacks, each begun when the one before
// it is over. A text is over when the output reports it spoken or, for an
// output that cannot report, after an estimate of its speaking time; a
// callback runs exactly when everything placed before it is over. Main
// thread only, apart from the completion flags that outputs set.
//
// The order is one rule, written in place(), from each item's one source
// (SpeechSource): the player's own answers first (a key's answer in its
// frame, the server's reply to the player's move, see Answer; the word on a
// key that does nothing now), then the page's, the game's and the host's
// lines in the order queued, the player's turn among them, then other
// players' lines; one of theirs cut by an answer or a page is begun again
// once at most (see cutOthers). What of others' may begin, and when, is
// others' news' to say (others_news.h); when each item is over is the
// pace's (speech_pacing.cpp); what a cover keeps, the cover's
// (speech_cover.h, held_lines.cpp).
//
// Every item is queued on someone's account, named when it is queued: a
// screen or game, the host, or the program itself. Callers speak through a
// Voice, a small handle that carries its owner (`speech.as(owner)`, or a
// screen's `voice(ctx)`), so no call site passes the owner by hand and no
// state decides it behind the caller's back. A callback queued through a
// voice runs as that voice's owner simply because it captured it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "speech/history.h"
#include "speech/others_news.h"
#include "speech/speech_item.h"
#include "speech/speech_output.h"

namespace orv {

class Speech {
 public:
  using Owner = SpeechOwner;
  using Source = SpeechSource;
  using Item = SpeechItem;

  // Opened over a game by whatever comes over it (see speech_cover.h).
  class Cover;
  // Lends an owner's voice to another (see voice.h).
  class Lend;
  // Queues items on its owner's account (see voice.h).
  class Voice;

  // While it lives, what `owner` queues is the player's own answer (the
  // server's reply to the player's own move), placed as a key's answer is:
  // after the owner's own items waiting, before everything else but the
  // program's notices; another player's line being said is cut for it.
  class Answer {
   public:
    Answer(Speech& speech, Owner owner, bool own);
    ~Answer();
    Answer(Answer const&) = delete;
    Answer& operator=(Answer const&) = delete;

   private:
    Speech* speech = nullptr;  // null: not an answer
    std::optional<Owner> before;
  };

  Speech(AudioEngine& engine, SpeechOutput& output);
  ~Speech();
  Speech(Speech const&) = delete;
  Speech& operator=(Speech const&) = delete;

  Voice as(Owner owner);
  // Shows a line at once without speaking it.
  void lineQuietly(std::string const& text);

  // Whether the last item that is not a callback (queued, else current) is a
  // sound on bus.
  bool endsWithSound(Bus bus) const;
  // Nothing is being said or waits to be: the queue is empty, no cover
  // keeps anything (a game paced by its speech waits for its kept lines)
  // and no note of dropped lines is due.
  bool idle() const;
  // The items waiting behind the current one, oldest first.
  std::deque<Item> const& queued() const { return queue; }
  // The item being said or played now (Kind::None when nothing is).
  Item const& beingSaid() const { return current; }
  // This text is being said, waits in the queue or is kept under a cover.
  bool willSay(std::string const& text) const;
  // This text is the one being said now.
  bool saying(std::string const& text) const { return current.kind == Item::Kind::Text && current.text == text; }

  // The whole queue, whoever queued it: drops everything but the program's
  // notices and another player's words (what covers keep stays); queued
  // callbacks never run. Only leaving a game stops all: every other stop is
  // an owner's (Voice::stop), and the silence key's is silence().
  void stopAll();
  // Drops everything but the queued callbacks (the player's own key).
  void silence();

  // Drops everything the screens queued (a screen's entry); what the host
  // and the program queued stays, the text being said included, and so does
  // what a cover keeps.
  void stopScreens();
  // Drops what `owner` queued (a help replaced by a new one).
  void drop(Owner owner);

  // Opens a cover over `owner` (see Cover).
  [[nodiscard]] Cover cover(Owner owner);
  // A cover is open over `owner`.
  bool covered(Owner owner) const;
  // Lines are kept for `owner` under a cover.
  bool keeps(Owner owner) const { return kept.contains(owner); }
  // What `owner` queues now is the player's own answer (a key's in its
  // frame, or the server's reply to the player's move).
  bool answers(Owner owner) const { return answering && *answering == resolved(owner); }
  // Forgets what is kept for `owner` (its screen is gone): kept callbacks
  // never run.
  void forget(Owner owner);

  // Once per frame with the frame's elapsed seconds.
  void update(double dt);
  // Between frames (the host holds them back): texts, pauses and sounds move
  // on, but no callback runs, since no screen may run until the next frame.
  void updateBetweenFrames(double dt);

  // What becomes of each text: queued, begun, said to its end, or dropped
  // unsaid (a text cut to begin again later is not dropped). Told with the
  // owner it is queued on; a test keeps its ledger of a game's lines from it.
  enum class Fate { Queued, Begun, Said, Dropped };
  std::function<void(Fate, Item const&)> watch;

  // How long a text takes to hear, estimated from what a reader says.
  static double heardSeconds(std::string const& text);
  // The same for a text of that many characters as heard.
  static double heardSeconds(std::size_t characters) { return static_cast<double>(characters) / 18.0 + 0.2; }
  // The most of other players' lines, or of a game's under a cover, that
  // may wait, in seconds of speech.
  static constexpr double kOthersSeconds = OthersNews::kOthersSeconds;
  // Other people's news: its share, sums and note, and what the player is
  // owed (see others_news.h).
  OthersNews others;
  // Others' news ends with the online session: what waits of it goes
  // uncounted, its count too; lines addressed to the player that go are
  // counted, told once.
  void endOthers();
  // The line said, back from a cover, for that many of the game's lines
  // held under it and left to the history past kOthersSeconds.
  std::function<std::string(std::size_t dropped)> heldDroppedText;
  // What is still true of `owner`'s game (whose turn, the player's hand,
  // what is asked of them), told back from a cover that left some of its
  // held lines to the history: these lines follow the count in place of
  // every held line, the newest too. None: the newest held lines are said.
  std::function<std::vector<std::string>(Owner owner)> stillTrue;
  // What a cover keeps of `owner` (empty when nothing).
  std::deque<Item> const& keptFor(Owner owner) const {
    static std::deque<Item> const none;
    auto const found = kept.find(owner);
    return found == kept.end() ? none : found->second;
  }

  // Texts queued so far: a caller tells from it whether a call spoke.
  std::uint64_t textsQueued = 0;
  std::deque<std::string> recent;  // last three texts begun that were not lines, oldest first
  bool allAsLines = false;         // offer every text to the line display first
  History history;

 private:
  void queueText(Owner owner, std::string const& text, Source from, bool line, bool secret, bool toMe = false,
                 std::function<bool()> fresh = {});
  // Drops the oldest of other players' lines waiting past kOthersSeconds,
  // queued or kept (see others_news.cpp).
  void boundOthers();
  // Bounds what a cover holds of `owner` (see held_lines.cpp).
  void boundKept(Owner owner);
  // Puts the line that counts what was left to the history at the head of
  // what a cover releases, and after it what is still true of the game,
  // which then replaces the rest of the held lines.
  void releaseHeld(Owner owner, std::deque<Item>& released);
  // Queues `item` as text of other people's news (see sayOthers).
  void queueOthers(Owner owner, std::string const& text, Item item);
  // At a table: what the comings and goings gathered come to, queued.
  void releaseCrowd();
  // Where other players' lines begin in the queue.
  std::deque<Item>::iterator othersStart();
  // How an item is queued: in turn, in turn once however often it comes
  // (sayAfterOwn), said at once after interrupting for it (sayNow), or
  // said at once ahead of what waits (sayFirst).
  enum class Arrival { InTurn, Once, Interrupting, First };
  // Every item is queued here: on its owner's account (a voice lent is
  // followed), kept when a cover is over that owner, else placed. What the
  // owner queues in the frame of its answer is the player's answer.
  void push(Owner owner, Item item, Arrival arrival = Arrival::InTurn);
  // How an item comes into the queue: new (pushed, or released by a
  // cover), new unless the same line of its owner's waits, cut to begin
  // again, or said at once.
  enum class Place { New, Once, Again, AtOnce };
  // The order of what is said, in one place: where an item goes follows
  // from its source (see Source) and how it comes. Every item comes into
  // the queue here.
  void place(Item item, Place how);
  // Another player's line being said, cut for an answer or a page: the
  // first time it is queued again at the head of theirs; a line cut once
  // before is left to the history and counted in the skipped note.
  void cutOthers();
  void sayNow(Owner owner, std::string const& text, bool secret, bool line = false, std::function<bool()> fresh = {});
  // Before `by`'s answer said at once: its own lines go, and, when it is no
  // game, the other screens' and the host's; a game's lines and another
  // player's words stay, the one cut to be said again after the answer.
  void interruptFor(Owner by);
  // See Voice.
  void interruptOwn(Owner owner);
  void stopOwn(Owner owner);
  void settleOwn(Owner owner);
  void endAnswer(Owner owner);
  bool idleFor(Owner owner) const;
  Owner resolved(Owner owner) const;
  void begin(Item& item);
  void beginText(Item& item);
  void step(double dt, bool callbacks);
  void stopCurrent();
  // An item taken out: a text never begun is still shown, so that a reader
  // of the screen misses nothing a key cut.
  void unsaid(Item const& item);
  void tell(Fate fate, Item const& item) const {
    if (watch && item.kind == Item::Kind::Text) watch(fate, item);
  }

  AudioEngine& engine;
  SpeechOutput& output;

  // Owners with a cover open, and how many covers each.
  void open(Owner owner);
  void close(Owner owner);
  // Takes the queued items for which `drops` is true out of the queue; they
  // are destroyed by the caller once the queue is whole again (a dropped
  // callback may hold a cover, whose closing queues).
  template <class Pred>
  std::deque<Item> takeOut(Pred drops);
  // The current item, cut, to begin again from its start.
  Item again();
  // The text being said was reported said to its end since the last
  // update: it is over (told Said), not to be begun again by a cut. True
  // when it was.
  bool endIfHeard();

  std::deque<Item> queue;
  Item current;
  // Speaking time of the queue.
  double clock = 0;
  std::uint64_t pushed = 0;
  std::map<Owner, int> covers;
  std::map<Owner, std::deque<Item>> kept;  // lines kept under a cover, per owner
  std::map<Owner, std::size_t> heldDropped;  // of those, left to the history
  std::map<Owner, Owner> lent;             // voices lent, see Lend
  // The game whose interrupt or stop came in this frame: what it queues
  // until the next update is its answer (or the owner of an Answer).
  std::optional<Owner> answering;
  // Covers refer to the queue through this; it is emptied when the queue goes.
  std::shared_ptr<Speech*> self = std::make_shared<Speech*>(this);
  std::vector<std::unique_ptr<orv::Sound>> fading;  // stopped Effects sounds playing out
};

}  // namespace orv

#include "speech/speech_cover.h"
#include "speech/voice.h"
