#pragma once
// The online blackjack table: a mirror of the server's table (seats, hands,
// balances, the dealer's cards, the phase and whose turn it is) filled in by
// the server's "bj_" messages, the player's keys turned into moves for the
// server, answers to the information keys from the mirror, the dealer's
// voice and yes/no questions that let the table run on under them. The
// server decides everything; the table narrates and mirrors. The shared
// online table screen holds it (online_screen.cpp) and keeps the pause
// menu, the casino news, the connection and the way out.
//
// Spread over files by subject: the table's life, keys and frame
// (online_table.cpp), texts and questions (online_texts.cpp), the server's
// messages (online_messages.cpp) and the round's results
// (online_result.cpp). Main thread only; what it queues on the speech queue
// checks that the table still lives.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/sound.h"
#include "frame/after_speech.h"
#include "frame/decided_lines.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/screen.h"
#include "games/blackjack/dealer.h"
#include "games/cards/card.h"

namespace orv {

struct Lang;
class Speech;
namespace net {
class OnlineClient;
struct GameEvent;
struct Reply;
}  // namespace net

// The game server's bets, from the least to the most.
inline constexpr std::int64_t kOnlineLeastBet = 10;
inline constexpr std::int64_t kOnlineMostBet = 500;

class BlackjackOnline : public IGame {
 public:
  using Card = blackjack::Card;
  using Hand = std::vector<Card>;

  // One player of the round, named as the server spells it.
  struct Seat {
    std::string name;
    std::vector<Hand> hands;  // several after a split
    std::int64_t bet = 0;     // the stake of the round; 0 before a bet
    std::int64_t balance = 0;
  };

  explicit BlackjackOnline(Context& ctx);
  ~BlackjackOnline() override;

  // The table's ambience plays while it leads the stack or asks a question.
  void start(Context& ctx, Mode mode) override;
  void resume(Context& ctx) override;
  void pause(Context& ctx) override;
  // The player's keys other than the pause menu's.
  void input(Context& ctx, Input const& in) override;
  // The betting countdown, the hurry, then the server's game messages.
  void update(Context& ctx, double seconds) override;
  void help(Context& ctx) override;
  // Back in the game view: the game and, on the player's turn, that turn.
  void where(Context& ctx);
  // Whose turn it is, the player's hands and their chips and bet.
  std::vector<std::string> stillTrue(Context& ctx) override;
  // The end has been told and spoken to its last word.
  bool finished() override;
  std::vector<std::string> unheardResults(Context& ctx) override;
  // Speaks a refusal of the server; a refused double draws the dealer's
  // remark first.
  void sayRefusal(Context& ctx, net::Reply const& reply, std::string const& text);

  // ---- Messages (online_messages.cpp, online_result.cpp) -------------------
  // Handles one game message; a malformed one is logged and changes nothing.
  void handle(Context& ctx, net::GameEvent const& event);
  void result(Context& ctx, nlohmann::json const& message);
  // The turn timer's countdown in the dealer's voice; it keeps nothing of
  // the screen, so the timer may use it after the screen is gone.
  static std::function<std::unique_ptr<Sound>(Context&, int)> count();

  // ---- Texts, questions and the pause menu (online_texts.cpp) ---------------
  static std::string cardName(Context& ctx, Card c);
  static std::string cardsText(Context& ctx, Hand const& cards);
  // "blackjack.total_blackjack" for two cards making 21 outside a split,
  // else the (soft) total, or the bust wording over 21.
  static std::string totalText(Lang const& lang, Hand const& cards, bool split);
  // "Hand n: " when the seat has two hands or more; else empty.
  static std::string handPrefix(Lang const& lang, std::vector<Hand> const& hands, std::size_t index);
  std::string myHandsText(Context& ctx) const;
  // The whose-turn key's answer.
  std::string turnText(Context& ctx) const;
  // The balance and the bet (the stake of the hand in play, else the bet
  // the next hand is dealt with).
  std::string balanceText(Context& ctx) const;
  std::string dealerText(Context& ctx) const;
  // The card and total keys (digits, Shift with digits, G, Shift-G).
  void sayCard(Context& ctx, Action action);
  // A yes/no dialog titled `text`; `answer` runs once after it has closed.
  void ask(Context& ctx, std::string const& text, std::function<void(Context&, bool)> answer);
  // Withdraws an open insurance question unanswered.
  void closeQuestion(Context& ctx);
  // Takes this table's question off the stack, wherever it is, unanswered.
  void dropQuestion(Context& ctx);

  // ---- Helpers ------------------------------------------------------------
  bool isMe(std::string const& name) const;
  Seat* findSeat(std::string const& name);
  Seat const* findSeat(std::string const& name) const;
  // At a table and among its players (spectators are not).
  bool isSeated() const;
  bool isMyTurn() const;
  // My seat's bet when it has a hand; else 0.
  std::int64_t myStake() const;
  static std::filesystem::path soundPath(std::string const& name);

  // ---- The mirror -----------------------------------------------------------
  std::string myName;
  net::OnlineClient* client;
  std::vector<Seat> seats;
  Hand dealerCards;  // the up card first
  // "betting", "dealt", "insurance", "turns", "dealer", "done" or what the
  // server's table state names.
  std::string phase = "betting";
  std::string currentPlayer;
  std::int64_t myBalance = 0;
  std::int64_t myBet = 10;
  bool betPlaced = false;
  std::int32_t handNumber = 0;
  std::int32_t dealCounter = 0;  // its parity picks the deal sound
  bool asking = false;
  bool insuranceAsking = false;
  bool ended = false;
  blackjack::Dealer dealer;
  double countdownLeft = 0;
  std::int32_t countdownNext = 0;  // 5..1, 0 for no countdown
  std::int32_t countdownsSaid = 0;  // the betting countdowns queued, the last one the news
  // Seconds a countdown may wait to be said and still name the time left.
  static constexpr double kCountdownLate = 3.0;
  bool slowWarned = false;
  std::size_t myHandIndex = 0;
  Speech* speech;
  bool welcomed = false;
  std::unique_ptr<Sound> countdownSound;
  bool rebet = false;  // the last bet was placed with Space
  std::int64_t insuranceStake = 0;
  bool insuranceLost = false;
  std::string lastDoubler;
  std::int32_t streak = 0;
  // The player's own outcome of the last settled hand, as it was said.
  std::string lastResult;
  bool whaleCalled = false;
  std::unique_ptr<Sound> ambience;
  // The dealer's play and the hand's outcomes, until heard: the way out
  // says those it cut.
  DecidedLines decided;

 private:
  void betStep(Context& ctx, Action action, bool repeat);
  void wholeTable(Context& ctx);
  void askSurrender(Context& ctx);
  // Queues fn on the speech queue; it does not run once the table is gone.
  void later(Context& ctx, std::function<void()> fn);

  // Messages.
  void dealSound(Context& ctx, std::string const& name);
  void checkNatural(Context& ctx);
  float panOf(std::string const& name) const;
  float distanceOf(std::string const& name) const;
  // The server's timer of `seconds` from now, for as long as `still` holds.
  // The shared timer starts once what is queued (the line that opens the
  // turn or the bets) has been said, with what is left of the time, so
  // that its warning never cuts that line.
  void startTimer(Context& ctx, int seconds, std::function<bool()> still);
  void onRound(Context& ctx, nlohmann::json const& m);
  void onBet(Context& ctx, std::string const& player, nlohmann::json const& m);
  void onCountdown(Context& ctx, nlohmann::json const& m);
  // What the message asks beyond what the table can hold, given its state
  // (a card onto a full hand); empty when nothing.
  std::string beyondTheTable(std::string const& type, nlohmann::json const& m);
  void onDeal(Context& ctx, nlohmann::json const& m);
  void onInsurance(Context& ctx, nlohmann::json const& m);
  void onInsured(Context& ctx, std::string const& player, nlohmann::json const& m);
  void onPeek(Context& ctx, nlohmann::json const& m);
  void onTurn(Context& ctx, std::string const& player, nlohmann::json const& m);
  // The dealer's word and the line that open a turn.
  void sayTurn(Context& ctx, std::string const& player, nlohmann::json const& m);
  void onCard(Context& ctx, std::string const& player, nlohmann::json const& m);
  void onAct(Context& ctx, std::string const& player, nlohmann::json const& m);
  void onSplit(Context& ctx, std::string const& player, nlohmann::json const& m);
  void onDealer(Context& ctx, nlohmann::json const& m);
  void onDealerCard(Context& ctx, nlohmann::json const& m);
  void onState(Context& ctx, nlohmann::json const& m);

  // The player's hand was the last said of it, at the deal, and nobody's
  // turn came since: the turn then opens without repeating it.
  bool handJustDealt = false;
  // The question's dialog, known by identity.
  Screen const* questionScreen = nullptr;
  // The start of the server's timer, waiting for the line before it.
  AfterSpeech timerStart;
  // Seconds since the server's timer began.
  double timerAge = 0;
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace orv
