#pragma once
// Texas hold'em as the player meets it: a tournament against one to nine
// bots hosted by the game screen. The table owns the rules engine, lets the
// bots move at an audible pace, announces the player's turn and runs the
// thinking time, applies the player's keys, narrates every event of the
// engine (one narration for local and, later, online play), checkpoints the
// tournament into the saved tables and finishes when it is decided. Main
// thread only; callbacks it queues on the speech queue check that the table
// still lives.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "frame/after_speech.h"
#include "frame/decided_lines.h"
#include "frame/game.h"
#include "frame/turn_table.h"
#include "frame/input.h"
#include "games/cards/card.h"
#include "games/cards/dealer_voice.h"
#include "games/poker/bots.h"
#include "games/poker/evaluator.h"
#include "games/poker/game.h"

namespace orv {

// The game's name in its saved games, settings and records.
inline constexpr char const* kPokerId = "poker";

class PokerTable : public PacedTable {
 public:
  // The confirmation question the table has open.
  enum Question : std::int32_t { None = 0, Fold = 1, AllIn = 2, Stop = 3 };

  explicit PokerTable(bool online);
  ~PokerTable() override;

  void start(Context& ctx, Mode mode) override;
  void input(Context& ctx, Input const& in) override;
  void update(Context& ctx, double seconds) override;
  bool saveProgress(Context& ctx) override;
  // Whose turn it is, the player's cards, what they must call and their
  // stack.
  std::vector<std::string> stillTrue(Context& ctx) override;
  std::string whoseTurn(Context& ctx) override { return whoseTurnText(ctx); }
  std::vector<std::string> unheardResults(Context& ctx) override;

  // Pacing, turns, moves and saving.
  // The player's thinking time ran out: check when possible, else fold.
  void timeUp(Context& ctx);
  // Ends a decided local tournament and forgets its saved record.
  void finish(Context& ctx);
  void sayMyTurn(Context& ctx);
  // The player's move; a move the engine refuses changes nothing.
  void play(Context& ctx, poker::Move move);

  // The online table.
  // The frame at a server's table: its messages, the blind clock, the wait
  // for the answer to a move and the player's turn.
  void onlineUpdate(Context& ctx, double seconds);
  // One message of the server, by its "t"; a malformed one changes nothing.
  void receive(Context& ctx, nlohmann::json const& message) override;

  // Seats.
  // The first seat whose name is the same player's (names compared
  // folded); -1 for none.
  int seatOf(std::string const& name) const;
  // -0.9 (left) to 0.9 (right), seen from the player's seat.
  float pan(int seat) const;
  // "poker.you" for the player's seat, empty for a negative seat, else the
  // seat's name (empty beyond the seats).
  std::string who(Context& ctx, int seat) const;
  // The player's seat, or an empty seat when the player has none.
  poker::Seat const& self() const;
  bool isFirstSeat(std::string const& name) const;

  // Narration.
  // Narrates and removes the engine's events, oldest first.
  void flush(Context& ctx);
  void say(Context& ctx, nlohmann::json const& event);
  std::string cardName(Context& ctx, blackjack::Card const& card) const;
  std::string cards(Context& ctx, std::vector<blackjack::Card> const& list) const;
  // The chip sound of a bet of `amount` at a seat.
  void chips(Context& ctx, std::int64_t amount, bool allIn, int seat);
  // The dealer names a made hand.
  void handWord(Context& ctx, poker::Strength const& strength);
  void loadSounds(Context& ctx);

  // Questions and the amount form.
  void ask(Context& ctx, Question q);
  void answer(Context& ctx, bool yes);
  void askAmount(Context& ctx, std::string const& text, std::string const& notice);

  // Information commands.
  void sayCard(Context& ctx, Action action);
  void sayBest(Context& ctx);
  void sayTable(Context& ctx);
  void sayRound(Context& ctx);
  void sayRules(Context& ctx);
  void sayBlindTimer(Context& ctx);
  void saySeated(Context& ctx);
  void showChips(Context& ctx);

  poker::Game game;
  bool viewed = false;
  // The player's seat: 0 at a local table.
  int you;
  // One temperament per seat, the player's included (never consulted).
  std::vector<poker::Character> characters;
  Question question = None;
  std::mt19937 rng;
  // The moves, the cards turned, the pots won and the places as told.
  DecidedLines decided;
  // The last pot won, as told; said again back from a cover.
  std::string lastResult;
  cards::DealerVoice dealer;
  // Narration only.
  int raisesSaid = 0;
  bool showdownSaid = false;
  bool wonPot = false;
  int winStreak = 0;
  std::int64_t lastPot = 0;
  // Online: a side pot waits in the client's queue behind the pot being
  // told, so the first pot is called the main pot.
  bool sidePotQueued = false;

 private:
  // The narration's handlers read and mark the table's state.
  friend struct PokerEvent;

  // The player may act now.
  bool mayAct() const;
  // Online: the server gave the player the turn, announced or not.
  bool turnGiven() const;
  bool questionOpen() const override { return question != None; }
  // A tournament decided while covered forgets its saved record now; one
  // saved to leave just ends.
  bool endCovered(Context& ctx) override;
  // The blind clock runs while a hand is going and the server has not
  // paused the table.
  void serverTime(double seconds) override;
  std::filesystem::path variant(std::string const& name, int count);
  void resumeSaved(Context& ctx, nlohmann::json const& open);
  void newTournament(Context& ctx);
  bool unsaved() const override;
  void botStep(Context& ctx, int seat);
  // After a move: the step delay, or the hand pause when the hand ended.
  void afterMove();
  void raiseKey(Context& ctx);
  void allInKey(Context& ctx);
  void sayWhoseTurn(Context& ctx);
  void sayToCall(Context& ctx);
  std::string whoseTurnText(Context& ctx) const;
  std::string toCallText(Context& ctx) const;
  std::string handText(Context& ctx) const;

  // Online: the move goes to the server, which answers with the result.
  void sendMove(Context& ctx, poker::Move move);
  // Online: the turn timer starts once the turn's announcement is heard
  // or cut short.
  void queueOnlineClock(Context& ctx, int seconds);

  // Takes the open question's dialog off the stack, wherever it is.
  void closeQuestion(Context& ctx);
  // The tournament and the bots' temperaments.
  nlohmann::json savedTable() const override;
  // The dealer's.
  bool goodbye(Context& ctx) override;

  // The dialog of the open question, known by identity.
  Screen const* questionScreen = nullptr;
};

}  // namespace orv
