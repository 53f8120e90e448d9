#pragma once
// The one queue through which the core talks to the player: texts for the
// screen reader, pauses, sounds and callbacks, each begun when the one before
// it is over. A text is over when the output reports it spoken or, for an
// output that cannot report, after an estimate of its speaking time; a
// callback runs exactly when everything placed before it is over. Main
// thread only, apart from the completion flags that outputs set.
//
// The order is one rule: the player's own answers first (a key's answer in
// its frame, the server's reply to the player's move, see Answer), then the
// page's, the game's and the host's lines in the order queued, then other
// players' lines; one of theirs cut by an answer or a page is begun again
// once at most (see cutOthers).
//
// Every item is queued on someone's account, named when it is queued: a
// screen or game, the host, or the program itself. Callers speak through a
// Voice, a small handle that carries its owner (`speech.as(owner)`, or a
// screen's `voice(ctx)`), so no call site passes the owner by hand and no
// state decides it behind the caller's back. A callback queued through a
// voice runs as that voice's owner simply because it captured it.

#include <atomic>
#include <compare>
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
#include "audio/sound.h"
#include "speech/history.h"
#include "speech/speech_output.h"

namespace orv {

class Speech {
 public:
  // Who queued an item: the host, the program (notices that belong to no
  // screen, such as a failed save, and that no screen's entry, exit or
  // interruption drops), or one screen or game. A screen's owner is made for
  // it and never given to another, so what it left behind can never be
  // taken for a later screen's.
  class Owner {
   public:
    static Owner host() { return Owner(0, false); }
    static Owner program() { return Owner(1, false); }
    // A new owner, never handed out before.
    static Owner make() { return Owner(next(), false); }
    // A new owner for a game: its lines are its own, and only it drops them
    // (another owner's interruption says its text first and leaves them).
    static Owner makeGame() { return Owner(next(), true); }
    // Made for one speaker (a screen, a game, a help), not the host or the
    // program.
    bool made() const { return id > 1; }
    bool game() const { return isGame; }
    auto operator<=>(Owner const&) const = default;

   private:
    Owner(std::uint64_t id, bool isGame) : id(id), isGame(isGame) {}
    static std::uint64_t next();
    std::uint64_t id;
    bool isGame;
  };

  // The one cover rule. Whatever comes over a game (a screen pushed over it,
  // a side view, help, the key list, a typed line, a question, a sheet, a
  // warning) opens a cover over the game's owner for as long as it is up:
  // - everything that owner queues meanwhile, by whichever path (say,
  //   sayNow, pauses, sounds, callbacks), is kept, in order, behind what it
  //   had queued when the first cover came (the item being said then begins
  //   again from its start); none of it is said, no callback of it runs;
  // - what the cover says, and every answer given under it, is queued on
  //   the cover's or the host's account, never on the game's;
  // - nothing but the game's own calls (its stop, forget when it is gone)
  //   drops what is kept;
  // - when the last cover over the owner closes, what was kept is queued
  //   once, in order, after whatever is queued then.
  // A cover closes when this object goes (moved, reset or destroyed), so a
  // cover that was opened is always closed; it may outlive the queue.
  class Cover {
   public:
    Cover() = default;
    Cover(Cover&& other) noexcept;
    Cover& operator=(Cover&& other) noexcept;
    Cover(Cover const&) = delete;
    Cover& operator=(Cover const&) = delete;
    ~Cover() { close(); }
    // Closes it now (the end of its lifetime, brought forward).
    void close();
    explicit operator bool() const { return open; }

   private:
    friend class Speech;
    Cover(std::weak_ptr<Speech*> speech, Owner owner) : speech(std::move(speech)), owner(owner), open(true) {}
    std::weak_ptr<Speech*> speech;
    Owner owner = Owner::host();
    bool open = false;
  };

  // Lends an owner's voice to another for as long as it lives: what `from`
  // queues meanwhile is queued on `to`'s account (a game's help, said for
  // the help and not as the game's narration).
  class Lend {
   public:
    Lend(Speech& speech, Owner from, Owner to);
    ~Lend();
    Lend(Lend const&) = delete;
    Lend& operator=(Lend const&) = delete;

   private:
    Speech& speech;
    Owner from;
  };

  // Queues items on its owner's account.
  class Voice {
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
    // The word on a key that does nothing now (not the player's turn): it
    // cuts none of this owner's lines, which tell what was decided. Said at
    // once when the owner is quiet, else after its lines, queued once however
    // often the key comes, and unsaid if `fresh` (when given) answers false
    // by then (the turn came). Not recorded.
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
    // counted in a note said where speech falls quiet (see others_lines.cpp).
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

  // What a line is, from which its place in the queue follows (see
  // place()): the player's own answer, the player's turn, the course of a
  // page, a game or the host (the player's table among it), other people's
  // news, other people's words, and the note of those dropped.
  enum class Source : std::uint8_t { Answer, Turn, Course, News, Words, Note };

  struct Item {
    enum class Kind : std::int32_t { None = 0, Text = 1, Pause = 2, Sound = 3, Callback = 4 };

    Kind kind = Kind::None;
    Source from = Source::Course;
    std::string text;
    std::filesystem::path path;
    std::optional<float> pan;  // present: the sound is placed through a panner
    float volume = 1.0f;
    float distance = 1.0f;
    Bus bus = Bus::Effects;
    double duration = 0;  // a pause's length; a text's estimated speaking time
    std::function<void()> callback;
    std::unique_ptr<orv::Sound> sound;  // made when the item begins
    double elapsed = 0;                 // time the item has been current
    std::shared_ptr<std::atomic<bool>> done;  // set when the output promised a completion
    bool line = false;                        // queued as a menu line
    bool shown = false;                       // its text went to the host's screen
    bool secret = false;                      // its text never goes to the debug log
    bool toMe = false;                        // addressed to the player (others' lines)
    std::size_t othersDropped = 0;            // a note's count of others' lines dropped
    std::size_t toMeDropped = 0;              // and of those addressed to the player
    std::size_t came = 0;                     // comings and goings it tells, see sayComing
    std::size_t left = 0;
    // Another player's line, or the note of those dropped.
    bool ofOthers() const { return from >= Source::News; }
    bool news() const { return from == Source::News; }
    bool theirs() const { return from == Source::Words; }
    bool note() const { return from == Source::Note; }
    bool answer() const { return from == Source::Answer; }
    bool turn() const { return from == Source::Turn; }
    int cuts = 0;                             // times cut to begin again
    std::function<bool()> fresh;              // when set and false as its turn comes, it goes unsaid
    bool cutWhenStale = false;                // and once begun, it is cut when `fresh` turns false
    // Why it went unsaid, when told Dropped: no longer true, or past a bound
    // (left to the history and counted).
    bool overtaken = false;
    bool leftToHistory = false;
    // Where a cover has it: queued before the cover came (a text told in
    // order, not stale), or a callback it kept, run one a frame once released.
    enum class Held : std::uint8_t { No, BeforeCover, Released };
    Held held = Held::No;
    double queuedAt = 0;       // the queue's clock when it was queued
    std::uint64_t order = 0;   // the how-manieth item queued
    double heard = -1;                        // heardSeconds of its text, once counted
    Owner owner = Owner::host();
  };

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

  Voice as(Owner owner) { return Voice(*this, owner); }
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
  // The most speech that other players' lines may hold waiting, in
  // seconds as estimated by what is heard; past it the oldest go, those
  // addressed to the player last.
  static constexpr double kOthersSeconds = 30.0;
  // Lines addressed to the player are kept past that bound; only a flood of
  // them, past this much speech, loses its oldest.
  static constexpr double kToMeSeconds = 300.0;
  // The sentence that says how many of them were dropped; none when empty.
  std::function<std::string(std::size_t dropped)> othersDroppedText;
  // The same for lines addressed to the player that were cut twice and left
  // to the history (the bound drops none of those but a flood).
  std::function<std::string(std::size_t dropped)> toMeDroppedText;
  // More comings and goings than this waiting are said as one sum.
  static constexpr std::ptrdiff_t kCrowdLines = 3;
  // While a game is under way at the player's table, other people's lines
  // (sayOthers, sayTheirs, and the note of lines skipped) take a share of
  // the minute, whether the game talks or waits for the player: none of
  // them begins once this much of them (estimated as heard) began in the
  // last kShareWindow seconds; they wait, in order, and the bound above
  // drops the oldest, counted. Lines addressed to the player are neither
  // held nor counted by it.
  static constexpr double kTableShare = 12.0;
  static constexpr double kShareWindow = 60.0;
  // At a table the casino's comings and goings are gathered and said at
  // most this often, as one sum when there are more than kCrowdLines.
  static constexpr double kTableCrowdSpacing = 30.0;
  // At a table, nothing of others begins this soon after a line of the
  // game's own ended: the game's next line (its prompt, a paced move)
  // comes first instead of cutting it a frame later.
  static constexpr double kOwnGrace = 0.3;
  // At a table a game that talks without a pause would leave others no
  // quiet stretch: a line of others' that has waited this long is said
  // between two of the game's paced lines (never ahead of the player's
  // turn, an answer or a line of the player's), one at a time, within the
  // share (kTableShare), which such lines count towards, words included.
  static constexpr double kOthersDue = 5.0;
  // Others' news ends with the online session: what waits of it goes
  // uncounted, its count too; lines addressed to the player that go are
  // counted, told once.
  void endOthers();
  // The player is owed an answer: nothing of others begins in the frame of
  // a key (keyed, till the next update is over), nor while a request of the
  // player's awaits its reply (owe, till replied or kOwedSeconds).
  void keyed() {
    keyFrame = true;
    sinceKey = 0;
  }
  void owe() { owedFor = kOwedSeconds; }
  void replied() { owedFor = 0; }
  static constexpr double kOwedSeconds = 1.0;
  bool owed() const { return keyFrame || owedFor > 0; }
  // A game is under way at the player's table: called every frame it is.
  void playing() { sincePlaying = 0; }
  bool atTable() const { return sincePlaying <= kPlayingLapse; }
  // The sum said for them; without it each is said.
  std::function<std::string(std::size_t came, std::size_t left)> crowdText;
  // The note of dropped lines is said no sooner than this after the last.
  static constexpr double kNoteSpacing = kOthersSeconds;
  // A note cut this long after it began was heard (its count comes first):
  // it is not told again.
  static constexpr double kNoteHeard = 0.6;
  // People's words cut twice begin again only after this long without a
  // key.
  static constexpr double kTheirsAgainQuiet = 2.0;
  // The line said, back from a cover, for that many of the game's lines
  // held under it and left to the history past kOthersSeconds.
  std::function<std::string(std::size_t dropped)> heldDroppedText;
  // What is still true of `owner`'s game (whose turn, the player's hand,
  // what is asked of them), told back from a cover that left some of its
  // held lines to the history: these lines follow the count in place of
  // every held line, the newest too. None: the newest held lines are said.
  std::function<std::vector<std::string>(Owner owner)> stillTrue;
  // Lines dropped and not yet told in a note (of those, addressed to the player).
  std::size_t skippedUntold() const { return skipped + skippedToMe; }
  std::size_t skippedToMeUntold() const { return skippedToMe; }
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
  // Drops the oldest of other players' lines past kOthersSeconds.
  void boundOthers();
  void boundOthers(std::deque<Item>& items, double waiting, double waitingToMe);
  // Bounds what a cover holds of `owner` (see held_lines.cpp).
  void boundKept(Owner owner);
  // Puts the line that counts what was left to the history at the head of
  // what a cover releases, and after it what is still true of the game,
  // which then replaces the rest of the held lines.
  void releaseHeld(Owner owner, std::deque<Item>& released);
  // Queues `item` as text of other people's news (see sayOthers).
  void queueOthers(Owner owner, std::string const& text, Item item);
  // Sums the comings and goings waiting, when there are many.
  void sumCrowd();
  // At a table: what the comings and goings gathered come to, queued.
  void releaseTableCrowd();
  // Other people's news begun in the last kShareWindow seconds has had its
  // share at the table.
  bool shareSpent() const;
  // A line of others' that waits: for the player's answer, or for the share
  // (at a table, news, not for the player).
  bool heldByShare(Item const& item) const;
  // Keeps the share's account of a line of others' begun.
  void countShare(Item const& item);
  // Counts a line of theirs left unsaid (or a note cut) towards the next note.
  void countSkipped(Item const& item);
  // A line for the player (or a note counting some) dropped: counted.
  void forYou(Item const& item);
  // Speech has fallen quiet and a note may be said.
  bool noteDue() const;
  // The line of others' said next between two of the game's paced lines,
  // when one has waited kOthersDue (see kOthersDue); end() when none.
  std::deque<Item>::iterator othersDueAhead(std::deque<Item>::iterator next);
  // The note of what was dropped, its counts taken.
  Item note();
  // Where other players' lines begin in the queue.
  std::deque<Item>::iterator othersStart();
  // How an item is queued: in turn, said at once after interrupting for
  // it (sayNow), or said at once ahead of what waits (sayFirst).
  enum class Arrival { InTurn, Interrupting, First };
  // Every item is queued here: on its owner's account (a voice lent is
  // followed), kept when a cover is over that owner, else placed. What the
  // owner queues in the frame of its answer is the player's answer.
  void push(Owner owner, Item item, Arrival arrival = Arrival::InTurn);
  // How an item comes into the queue: new (pushed, or released by a
  // cover), cut to begin again, or said at once.
  enum class Place { New, Again, AtOnce };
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
  // Speaking time of the queue, and of the share's account: (began at,
  // heard seconds) of others' lines in the last window.
  double clock = 0;
  bool keyFrame = false;
  std::uint64_t pushed = 0;
  double sinceKey = kTheirsAgainQuiet;
  double owedFor = 0;
  double sinceOwn = kOwnGrace;  // since a line not of others' was said
  std::deque<std::pair<double, double>> shared;
  // A table's frames come at least this often.
  static constexpr double kPlayingLapse = 0.5;
  double sincePlaying = kPlayingLapse + 1;
  std::vector<Item> tableCrowd;  // comings and goings gathered at a table
  double sinceTableCrowd = kTableCrowdSpacing;
  bool othersBetween = false;  // the last line begun went ahead of the game's waiting lines
  std::size_t skipped = 0;        // other people's lines dropped, not yet told
  std::size_t skippedToMe = 0;    // of those, addressed to the player
  bool notedThisStretch = false;  // a note was said since the last line of the player's, a page's or a game's
  double sinceNote = kNoteSpacing;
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
