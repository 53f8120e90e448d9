#pragma once
// Other people's news: a flood of chat or of comings and goings may never
// hold the voice, nor the game. What waits of it is bounded by its speaking
// time (by what is heard, not by bytes): past kOthersSeconds the oldest go.
// What goes is counted, not said: one note tells the count where speech
// falls quiet (nothing of the player's, the page's or the game's is said or
// waits), once in each such stretch, with what was added while it waited.
// Lines addressed to the player (a private line, an invitation, a mention)
// go only past a bound of their own, far larger, and are counted apart.
// Many comings and goings waiting are said as one sum. While a game is
// under way at the player's table, all of it keeps to a share of the
// minute; nothing of it begins while the player is owed an answer.
//
// The speech queue asks it what of others' may begin, and hands it what
// of theirs begins, is cut or dropped; it keeps the share's account, the
// counts and the sums.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "speech/reader_pace.h"
#include "speech/speech_item.h"

namespace orv {

class OthersNews {
 public:
  using Item = SpeechItem;

  // The most speech that other players' lines may hold waiting, in
  // seconds as estimated by what is heard; past it the oldest go, those
  // addressed to the player last.
  static constexpr double kOthersSeconds = 30.0;
  // Lines addressed to the player are kept past that bound; only a flood of
  // them, past this much speech, loses its oldest.
  static constexpr double kToMeSeconds = 300.0;
  // More comings and goings than this waiting are said as one sum.
  static constexpr std::ptrdiff_t kCrowdLines = 3;
  // While a game is under way at the player's table, other people's lines
  // (news, words, and the note of lines skipped) take a share of the
  // minute, whether the game talks or waits for the player: in no
  // kShareWindow seconds are more than this many of them heard. One begins
  // only when the time they were heard in the last kShareWindow and its
  // own, as the reader is expected to take it (see ReaderPace), fit in the
  // share; a line longer than the whole share, only after a window without
  // any. The others wait, in order, and the bound above drops the oldest,
  // counted. Lines addressed to the player are neither held nor counted by
  // it.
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
  // share, which such lines count towards, words included.
  static constexpr double kOthersDue = 5.0;
  // A game's opening (its lines from the table's start until it first
  // falls quiet) is said before anything of others' that waited: none of
  // it is said between two of the game's lines (see kOthersDue) until
  // then, or until this long after the table began.
  static constexpr double kOpeningMost = 30.0;
  // A request of the player's is owed its reply this long at most.
  static constexpr double kOwedSeconds = 1.0;
  // The note of dropped lines is said no sooner than this after the last.
  static constexpr double kNoteSpacing = kOthersSeconds;
  // A note cut this long after it began was heard (its count comes first):
  // it is not told again.
  static constexpr double kNoteHeard = 0.6;
  // People's words cut twice begin again only after this long without a
  // key.
  static constexpr double kTheirsAgainQuiet = 2.0;

  // The sentence that says how many of them were dropped; none when empty.
  std::function<std::string(std::size_t dropped)> othersDroppedText;
  // The same for lines addressed to the player that were cut twice and left
  // to the history (the bound drops none of those but a flood).
  std::function<std::string(std::size_t dropped)> toMeDroppedText;
  // The sum said for many comings and goings; without it each is said.
  std::function<std::string(std::size_t came, std::size_t left)> crowdText;

  // The player is owed an answer: nothing of others begins in the frame of
  // a key (keyed, till the queue's next update is over), nor while a
  // request of the player's awaits its answer (owe, till replied or
  // kOwedSeconds). Each request holds on its own: one answered leaves the
  // others owed.
  enum class Request : std::uint8_t {
    Reply,    // a request to the server awaits its reply
    Move,     // a move sent from the table awaits the table's next view
    Opening,  // the start key awaits the game's first message
  };
  void keyed() {
    answerNextFrame();
    sinceKey = 0;
  }
  void owe(Request request) { owedFor[index(request)] = kOwedSeconds; }
  // The answer owed is queued in the next frame, however long the frame
  // takes (a table's screen, pushed for its first message, loads its sounds
  // and reads the message then): nothing of others begins before.
  void answerNextFrame() { keyFrame = true; }
  void replied(Request request) { owedFor[index(request)] = 0; }
  bool owed() const {
    return keyFrame || std::any_of(owedFor.begin(), owedFor.end(), [](double left) { return left > 0; });
  }
  // A game is under way at the player's table: called every frame it is.
  void playing() {
    if (!atTable()) {
      opening = true;
      openingSpoke = false;
      sinceTable = 0;
    }
    sincePlaying = 0;
  }
  bool atTable() const { return sincePlaying <= kPlayingLapse; }
  // Lines dropped and not yet told in a note (of those, addressed to the player).
  std::size_t skippedUntold() const { return skipped + skippedToMe; }
  std::size_t skippedToMeUntold() const { return skippedToMe; }

  // The queue's side. Time goes by (`own`: a line not of others' is being said).
  void tick(double dt, bool own);
  // The frame of a key is over.
  void frameOver() { keyFrame = false; }
  // A line not of others' was said to its end.
  void ownOver() { sinceOwn = 0; }
  // A line of others' that waits: for the player's answer, or for the share
  // (at a table, news, not for the player).
  bool holds(Item const& item, double now) const;
  // The line of others' said next between two of the game's paced lines,
  // when one has waited kOthersDue, instead of `next`; end() when none.
  std::deque<Item>::iterator dueAhead(std::deque<Item>& queue, std::deque<Item>::iterator next, double now);
  // A text begins: the share's account, the sums' spacing, the note's stretch.
  void begun(Item const& item, double now);
  // The text begun is over (said, cut or dropped), `heard` when the reader
  // reported it said to its end: the share counts the time it took.
  void over(Item const& item, double now, bool heard);
  // A line of theirs left unsaid (or a note cut) counts towards the next note.
  void count(Item const& item);
  // A line for the player (or a note counting some) dropped: counted.
  void forYou(Item const& item);
  // Speech has fallen quiet and a note may be said.
  bool noteDue(Item const& current, std::deque<Item> const& queue, double now) const;
  // The note of what was dropped, its counts taken.
  Item note();
  // The silence key: gathered comings and goings go, and a note due is
  // told in the next quiet stretch, not in the silence just asked for.
  void silenced();
  // The online session ended: its count ends too.
  void ended();

  // A coming or going at a table, gathered to be summed: true when taken.
  bool gather(Item& item);
  // What the gathered comings and goings come to, to be queued (a sum of
  // more than kCrowdLines, or each, away from a table). True when the queue
  // changed (a sum waiting took them in, or some are to be queued).
  bool gathered(std::deque<Item>& queue, std::vector<Item>& due);
  // Sums the comings and goings waiting, when there are many.
  void sum(std::deque<Item>& queue) const;
  // Drops the oldest of other players' lines past kOthersSeconds of them
  // waiting (`waiting`, `waitingToMe`: what is being said of them), each
  // told to `dropped` and counted.
  void bound(std::deque<Item>& items, double waiting, double waitingToMe,
             std::function<void(Item const&)> const& dropped);

 private:
  // `item` may begin within the share (see kTableShare).
  bool fits(Item const& item, double now) const;
  // The seconds of others' lines heard in the window that ends now.
  double spent(double now) const;
  // How long `item` is expected to take as the reader says it.
  double expected(Item const& item) const;
  std::string noteText() const;

  // A table's frames come at least this often.
  static constexpr double kPlayingLapse = 0.5;
  bool keyFrame = false;
  double sinceKey = kTheirsAgainQuiet;
  static constexpr std::size_t index(Request request) { return static_cast<std::size_t>(request); }
  std::array<double, 3> owedFor{};  // by Request: how long each is still owed
  double sinceOwn = kOwnGrace;  // since a line not of others' was said
  double sincePlaying = kPlayingLapse + 1;
  bool opening = false;       // the game's opening is being said (see kOpeningMost)
  bool openingSpoke = false;  // and a line of it began
  double sinceTable = 0;
  // Others' lines the share counts, heard in the last window: when each
  // began and how long it took (the one being said, at least as long as
  // expected).
  struct Heard {
    double began = 0;
    double seconds = 0;
    std::uint64_t order = 0;
    bool open = true;
  };
  std::deque<Heard> shared;
  ReaderPace pace;
  std::vector<Item> tableCrowd;  // comings and goings gathered at a table
  double sinceTableCrowd = kTableCrowdSpacing;
  bool between = false;            // the last line begun went ahead of the game's waiting lines
  std::size_t skipped = 0;         // other people's lines dropped, not yet told
  std::size_t skippedToMe = 0;     // of those, addressed to the player
  bool notedThisStretch = false;   // a note was said since the last line of the player's, a page's or a game's
  double sinceNote = kNoteSpacing;
};

}  // namespace orv
