#pragma once
// What every turn-based table (poker, President, hangman, blackjack) does the
// same way, written once so that a fault mended here is mended in each game:
// the life token behind the calls it defers to the speech queue, writing and
// forgetting its saved record under the one limit of saved tables, the pause
// itself (what a cover cut is held and said again by the frame), its
// ambience, and
// the help, leave question and end that follow its id. The game keeps its
// engine, its narration, its keys and its options. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/sound.h"
#include "frame/after_speech.h"
#include "frame/game.h"

namespace orv {

struct Context;

class TurnTable : public IGame {
 public:
  // `id`: the game's id, the key of its storage object and the start of its
  // phrase keys; `online`: the table follows a table of the game server,
  // whose message types begin with `prefix` ("<id>_" when empty).
  explicit TurnTable(std::string id, bool online = false, std::string prefix = {});
  ~TurnTable() override;

  // Leaving now keeps the table: it has nothing left to save, its saved
  // record is there, or the list of saved tables has room for it.
  bool keepsProgress(Context& ctx) override;
  // A question the table opened covers it: at a local table the turn's
  // clock stands still until the answer, and nothing else changes (the
  // question stays and is answered first). Otherwise a local table holds
  // its turn (what it was saying is held by the frame); the ambience stops.
  void pause(Context& ctx) override;
  // Cuts what is said (its callbacks stay) and says "<id>.instructions".
  void help(Context& ctx) override;
  // "<id>.ask_leave".
  std::string quitQuestion() override;
  // The game ended or was stopped.
  bool finished() override;
  bool leaving() const override { return over; }
  // Says a line that only introduces the game (who plays, the draw for the
  // first turn, a new round or hand and its dealer): it goes unsaid once
  // the table is closed (saved or left in the middle of its opening), where
  // what the game decided is still said.
  void introduce(Context& ctx, std::string const& text);

  // Set when the table is made.
  bool online;
  // Ended, stopped or decided: the table takes no more moves.
  bool over = false;
  // The table's looping background sound, when it has one.
  std::unique_ptr<Sound> ambience;

 protected:
  // Announces the player's turn. It is no longer true, and goes unsaid,
  // once the table is closed or over or `goesOn` answers false when its
  // turn to be said comes (the move made or sent, the time run out, the
  // table paused), wherever it waited: behind the table's lines or under a
  // cover.
  void sayTurn(Context& ctx, std::string const& text, std::function<bool()> goesOn);
  // Queues fn on the speech queue; it does not run once the table is gone
  // (a screen may leave while its words are still queued).
  void later(Context& ctx, std::function<void()> fn);
  // The token whose expiry tells deferred answers (dialogs, forms) that the
  // table is gone.
  std::weak_ptr<int> lifeToken() const { return alive; }
  // Every call deferred so far (`later`, answers holding the life token) is
  // dropped: the table they were queued for has closed.
  void dropDeferred() { alive = std::make_shared<int>(0); }

  // A question dialog is open: pause and resume leave the table as it is.
  virtual bool questionOpen() const { return false; }
  // What a local table holds still over a pause, after its speech stopped
  // (its turn's clock).
  virtual void holdTurn(Context&) {}
  // A local table's turn clock, held while a question is open and going on
  // with the time it had left once the question is answered: no question
  // is answered by the clock.
  virtual void holdClockForQuestion(Context&) {}
  virtual void resumeClockAfterQuestion(Context&) {}
  // The start of a resume that a question leaves alone: false while one is
  // open (a local table's clock goes on once what the question covered has
  // been said); else the ambience plays again.
  bool uncover(Context& ctx);
  // `sound` becomes the table's ambience, played in a loop.
  void playAmbience(std::unique_ptr<Sound> sound);

  // The saved table a starting local game continues ({"slot", "table"},
  // handed over by the local table as the storage's "open"), taken out; none
  // for a new game.
  std::optional<nlohmann::json> takeOpenTable(Context& ctx);
  // Writes `table` into the saved record `slot` (a new record when 0, whose
  // id `slot` then takes), marks it the last one saved and saves the
  // storage. False when the list of saved tables is full and nothing was
  // written; `announce` (the player's save command) then says so and how to
  // make room.
  bool saveRecord(Context& ctx, long long& slot, nlohmann::json table, bool announce);
  // Forgets the saved record `slot` (if any) and the last-saved mark, so that
  // the write that forgets it keeps no slot that is gone; `slot` becomes 0.
  void forgetRecord(Context& ctx, long long& slot);
  // The save key: at a server's table the server is asked to save it
  // ("save_game"); a local table is saved and left (`leaveSaved`).
  void saveKey(Context& ctx);
  virtual void leaveSaved(Context& ctx) = 0;
  // Whether the table would have to be written now: a local game still going.
  virtual bool unsaved() const = 0;
  // The table's saved record; 0 while it has none.
  virtual long long savedSlot() const = 0;

  // Online: hands the client's queued game messages, oldest first, to
  // `receive` while `going` holds; one that is not a JSON object is logged
  // and dropped. False when there is no connected client (the table is then
  // over).
  bool drainGameMessages(Context& ctx, std::function<bool()> const& going,
                         std::function<void(nlohmann::json const&)> const& receive);

  // The player's answer to the stop question: on yes a local game stops
  // (`stopLocal`), and at an online table the server is asked to stop it
  // ("<prefix>stop"); it decides, and ends the table with "<prefix>end".
  void confirmStop(Context& ctx, bool yes, std::function<void()> const& stopLocal);
  // The server's answers every table hears alike: "<prefix>saved" and
  // "<prefix>paused" (said with who did it; `serverPause` follows the
  // pause) and "<prefix>end" (a stop is said with who stopped it, then
  // `serverEnd`). False for any other message.
  bool sharedAnswer(Context& ctx, nlohmann::json const& message);
  virtual void serverPause(Context&, bool) {}
  // The server ended the table: by default it is over at once.
  virtual void serverEnd(Context&) { over = true; }
  // Sends the player's move to the server as "<prefix>act"; false without
  // a client.
  bool sendAct(Context& ctx, nlohmann::json move);

  std::string const tableId;
  // The start of the game's message types at the server.
  std::string const prefix;

 private:
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

// The player's thinking time at a local table, as the tables that run one
// share it. A pause keeps what was left of the time: the turn is announced
// again after the pause and the clock goes on from where it stopped, so that
// covering the table neither costs the player time nor buys more of it
// (poker, President and blackjack alike).
struct TurnClock {
  // Seconds of thinking time left on the player's turn.
  double clock = 0;
  bool clockRunning = false;
  // Starts the thinking time once the turn's announcement is over or cut.
  AfterSpeech clockStart;
  // A pause interrupted the countdown; `clock` keeps what was left.
  bool clockHeld = false;

  // A pause: a running countdown and the shared turn timer stop, the time
  // left is kept for the next announcement (or for the clock's return).
  void holdClock(Context& ctx);
  // After what a pause cut has been said again, a countdown the pause held
  // goes on from where it stopped.
  void resumeClock(Context& ctx, Speech::Voice voice);
  // The turn is announced: the full `think` seconds, or what a pause left.
  void giveClock(int think);
  // The turn is over (a move, the time ran out, the game stopped).
  void dropClock(Context& ctx);
};

// A turn table whose local game runs itself at an audible pace, bots and
// player in turn, with the player's thinking time (poker and President
// alike). A pause holds the flow and the clock; uncovered, a local table
// goes on from what the pause cut once that has been said again, and when
// nothing was cut announces the turn again after a short wait.
class PacedTable : public TurnTable, public TurnClock {
 public:
  using TurnTable::TurnTable;

  void resume(Context& ctx) override;
  // Stopping: its last words are still to be heard.
  bool leaving() const override { return over || stopping; }
  // The last step of leaving through the game screen, saved or not: the
  // table closes (as `closeTable`, its record kept), then says goodbye.
  bool farewell(Context& ctx) final;
  // Ends the local game at the player's request and forgets its record:
  // says "<id>.stopped", and the table is over once that is heard.
  void stopGame(Context& ctx);
  // The save key: the table is saved into its record and closed, says
  // goodbye and "<id>.local_saved", and is over once that is heard. False
  // when the list of saved tables is full (said, with the way to make room):
  // the table plays on.
  bool saveToLeave(Context& ctx);
  // Writes the table into its saved record quietly (between hands, on the
  // way out); false when the list of saved tables is full.
  bool checkpoint(Context& ctx);

  // Online: the server paused the table (its view or "<prefix>paused").
  bool serverPaused = false;
  // Online: the move went to the server, whose answer is awaited; the turn
  // is offered again when none comes in time or the move is refused.
  void waitForAnswer(double seconds);
  void offerTurnAgain();
  // One message of the server, by its "t".
  virtual void receive(Context& ctx, nlohmann::json const& message) = 0;

  // The saved record this game came from or was saved to; 0 none.
  long long slot = 0;
  // Online: a move was sent, `sentFor` seconds ago.
  bool sent = false;
  double sentFor = 0;
  // Seconds until the next step of the local flow.
  double wait = 0;
  bool paused = false;
  // Ended, stopped or saved for leaving: the table finishes once speech has
  // run out, and takes no more keys.
  bool stopping = false;
  // Closed by leaving it saved: its record stays, the flow ends without
  // forgetting it.
  bool savedToLeave = false;
  // The player's turn has been announced and a move is awaited.
  bool prompted = false;
  // The bot whose turn was announced and who moves next; -1 none.
  int thinking = -1;
  // Whose turn the narration last reached; emptied by a move.
  std::string turnName;

 protected:
  void holdTurn(Context& ctx) override;
  void holdClockForQuestion(Context& ctx) override { holdClock(ctx); }
  void resumeClockAfterQuestion(Context& ctx) override { resumeClock(ctx, voice(ctx)); }
  long long savedSlot() const override { return slot; }
  void leaveSaved(Context& ctx) override { saveToLeave(ctx); }
  // Online, the start of a frame: the server's messages (with
  // `drainAfterOver` false, none after one ended the table), the start of
  // the turn clock, the server's time and the wait for a sent move's
  // answer. False when the frame ends there: the table is over, the client
  // gone, or the table stopping (over once its last words are heard).
  bool followServer(Context& ctx, double seconds, bool drainAfterOver);
  // Online: the server's time went on by `seconds` this frame.
  virtual void serverTime(double) {}
  // A pause stops the shared turn timer; either way the turn is announced
  // again.
  void serverPause(Context& ctx, bool paused) override;
  // The table stops once its last words are heard.
  void serverEnd(Context& ctx) override;
  // A local game that was stopping when it was covered ends now; false
  // when the game goes on to announce its turn again.
  virtual bool endCovered(Context& ctx) = 0;
  // Closes the local table for good, whichever way it is left (the save
  // key, saving on the way out, a stop): the player's clock, its waiting
  // start and the shared timer's warnings end, every call it deferred is
  // dropped, and it takes no further key or step of its flow. `kept`: left
  // saved, its record stays. Closing a closed table changes only the clock.
  void closeTable(Context& ctx, bool kept);
  // The table as its saved record holds it.
  virtual nlohmann::json savedTable() const = 0;
  // The game's own goodbye, queued after speech stopped; false for none.
  virtual bool goodbye(Context&) { return false; }
};

}  // namespace orv
