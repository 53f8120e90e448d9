#pragma once
// The card game President as the player meets it: a game hosted by the game
// screen against bots, or the follower of an online table whose game the
// server runs. It owns the rules state, the player's view of it (which seat
// is the player's, which group of cards is selected), the pacing of a local
// game, one random generator and the table's ambience. Every change of the
// game reaches the player through `say`, the one narration of the engine's
// events. Main thread only.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/sound.h"
#include "frame/after_speech.h"
#include "frame/decided_lines.h"
#include "frame/game.h"
#include "frame/turn_table.h"
#include "games/president/bot.h"
#include "games/president/engine.h"

namespace orv {

struct Lang;

// The game's name in its saved games, settings and records.
inline constexpr char const* kPresidentId = "president";

class PresidentTable : public PacedTable {
 public:
  // The player's cards of one power: rank 0 for jokers.
  struct Group {
    int rank = 0;
    std::vector<blackjack::Card> cards;  // hand order
  };

  explicit PresidentTable(bool online);
  ~PresidentTable() override;

  void start(Context& ctx, Mode mode) override;
  void input(Context& ctx, Input const& in) override;
  void update(Context& ctx, double dt) override;
  bool saveProgress(Context& ctx) override;
  // Whose turn it is, what lies on the table and the player's hand.
  std::vector<std::string> stillTrue(Context& ctx) override;
  std::string whoseTurn(Context& ctx) override { return whoseTurnText(ctx); }
  std::vector<std::string> unheardResults(Context& ctx) override;

  // Seats, sounds and texts.
  // The first seat with this name (at an online table, the first whose
  // name folds to it); -1 for none.
  int seatOf(std::string const& name) const;
  // "president.you" for the player's seat, empty for a negative seat, else
  // the seat's name.
  std::string who(Context& ctx, int seat) const;
  // The seat's place in the stereo field seen from the player's seat: the
  // next seat left at -0.9, the one before right at 0.9.
  float pan(int seat) const;
  // A random numbered variant of a table sound, name_1 .. name_count.
  std::filesystem::path any(std::string const& name, int count);
  std::string cardName(Context& ctx, blackjack::Card const& card) const;
  // `count` cards of one rank (0 jokers); counts above 4 read as four.
  std::string groupText(Context& ctx, int rank, std::size_t count) const;
  // A played set, named by its first card's rank and its size.
  std::string cardsText(Context& ctx, std::vector<blackjack::Card> const& cards) const;
  // The player's hand by power, weakest first, jokers last.
  std::vector<Group> groups() const;
  std::string handText(Context& ctx) const;

  // Narration.
  // Narrates and removes every queued event of the engine, oldest first.
  void flush(Context& ctx);
  void say(Context& ctx, nlohmann::json const& event);

  // Local pacing and saving.
  // The game and the bots' temperaments, as the saved record holds them.
  nlohmann::json savedTable() const override;
  // The player's answer to the stop question.
  void answer(Context& ctx, bool yes);

  // The player's turn and keys.
  void sayMyTurn(Context& ctx);
  void moveCursor(Context& ctx, int index, bool towardStart);
  void changeCount(Context& ctx, int delta);
  void lay(Context& ctx);
  void doPass(Context& ctx);

  // The online half (online_messages.cpp): the frame of an online table,
  // one message of the server, and the player's move sent as
  // "president_act".
  void onlineUpdate(Context& ctx, double dt);
  void receive(Context& ctx, nlohmann::json const& message) override;
  void send(Context& ctx, nlohmann::json const& move);

  bool viewed = false;
  president::Game game;
  // One temperament per seat at a local table (seat 0's is never used).
  std::vector<president::Character> characters;
  int you;
  // The selected group and how many of its cards to lay (0: all).
  std::size_t cursor = 0;
  std::size_t chosen = 0;
  // The stop question is open.
  bool asking = false;
  // Why the player's next move is made for them ("time_up", "cannot_beat").
  std::string why;
  std::mt19937 rng;
  // The moves, tricks and places as told.
  DecidedLines decided;
  // The last trick taken, place or round's end, as told; said again back
  // from a cover.
  std::string lastResult;

 private:
  // The narration's handlers read and mark the table's state.
  friend struct PresidentEvent;

  bool questionOpen() const override { return asking; }
  // A stopped game not yet over ends now; one already over is uncovered as
  // any other.
  bool endCovered(Context& ctx) override;
  bool unsaved() const override;
  // Cards a move lays from group g: 1 for jokers, the table's count when
  // following, else the chosen count or the whole group.
  std::size_t layCount(Group const& g) const;
  // The cards of group g that the selection names: on the player's turn
  // those the lay key would lay, else the whole group.
  std::size_t selectedCount(Group const& g) const;
  bool myTurn() const;
  // Online: the server gave the player the turn, announced or not.
  bool turnGiven() const;
  // A local round in which no move is possible ends, so the table never
  // waits for ever.
  void endStuckRound(Context& ctx, std::string const& reason);
  void forcedMove(Context& ctx);
  void botMove(Context& ctx, int seat);
  void resumeSaved(Context& ctx, nlohmann::json const& open);
  void newGame(Context& ctx);
  // Information keys.
  void sayWhoseTurn(Context& ctx);
  std::string whoseTurnText(Context& ctx) const;
  // What lies on the table, and whose it is.
  std::string tableText(Context& ctx) const;
  void sayPoints(Context& ctx);
  void sayCardsLeft(Context& ctx);
  void sayTable(Context& ctx);
  void sayRules(Context& ctx);
  void saySeated(Context& ctx);
  void showScores(Context& ctx);
  void askStop(Context& ctx);
};

namespace president {

// The file of a table sound; President takes its sounds from the poker folder.
std::filesystem::path soundPath(std::string const& name);
// Items joined with ", ", the last of two or more after " and ".
std::string andList(Lang const& lang, std::vector<std::string> const& items);
// The phrase of a seat's title; empty for no title.
std::string titlePhrase(Lang const& lang, int title);

}  // namespace president

}  // namespace orv
