#pragma once
// The local blackjack table: the player against Verlo the dealer, with up to
// six bots in the other seats. Everything is told through the speech queue:
// every operation queues its texts, sounds, dealer takes and callbacks in the
// order the player must hear them, and never waits. State that must follow
// what the player has heard changes in a queued callback.
//
// The table's operations are spread over files by subject: the shoe, bets
// and deal (table.cpp), the player's decisions (decisions.cpp), the dealer's
// play and settlement (settlement.cpp), keys, clock and pause (input.cpp),
// bots (bots.cpp), narration and sounds (narration.cpp), storage and start
// (storage.cpp). Main thread only.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "frame/decided_lines.h"
#include "frame/game.h"
#include "frame/turn_table.h"
#include "frame/input.h"
#include "games/blackjack/bot_play.h"
#include "games/blackjack/dealer.h"
#include "games/blackjack/rules.h"
#include "games/blackjack/shoe.h"
#include "games/cards/card.h"

namespace orv {

class BlackjackGame : public TurnTable, public TurnClock {
 public:
  using Card = blackjack::Card;
  using Shoe = blackjack::Shoe;
  using BotHand = blackjack::BotHand;
  using Outcome = blackjack::Outcome;

  // One hand of the player.
  struct Hand {
    std::vector<Card> cards;
    long long stake = 0;
    bool split = false;        // a two-card 21 is then no natural
    bool splitAces = false;    // no double, no further split
    bool done = false;         // takes no more decisions
    bool surrendered = false;  // half the stake came back
    bool evenMoney = false;    // even money taken on a natural
  };

  struct Bot {
    std::string name;
    long long balance = 1000;
    std::vector<BotHand> hands;  // this deal's; emptied at settlement
    float pan = 0;               // the seat's place for its sounds
    long long heardBalance = 1000;
  };

  enum class Phase : std::uint32_t { Betting = 0, Question = 1, Playing = 2, Closing = 3 };
  enum class Question : std::uint32_t { None = 0, Insurance = 1, EvenMoney = 2, Surrender = 3 };

  BlackjackGame();
  ~BlackjackGame() override;

  // The game screen's operations (input.cpp, storage.cpp).
  void start(Context& ctx, Mode mode) override;
  void input(Context& ctx, Input const& in) override;
  void update(Context& ctx, double seconds) override;
  void resume(Context& ctx) override;
  void help(Context& ctx) override;
  // What the player is to do now, or whose turn it is (input.cpp).
  std::string whoseTurn(Context& ctx) override;
  bool saveProgress(Context& ctx) override;
  bool farewell(Context& ctx) override;
  std::vector<std::string> unheardResults(Context& ctx) override;
  bool leaving() const override { return over || phase == Phase::Closing; }
  std::string quitQuestion() override;

  // Card phrasing.
  std::string cardName(Context& ctx, Card const& c) const;
  std::string cards(Context& ctx, std::vector<Card> const& list) const;
  std::string total(Context& ctx, std::vector<Card> const& list, bool dealer, bool split) const;

  // Shoe, bets and deal.
  void askBets(Context& ctx);
  void changeBet(Context& ctx, long long step);
  void deal(Context& ctx);

  // The player's decisions and side questions.
  void ask(Context& ctx, Question q);
  // Puts up the question asked as the `asked`-th, if it is still the one.
  void showQuestion(Context& ctx, unsigned asked);
  void answer(Context& ctx, bool yes);
  void afterInsurance(Context& ctx);
  void hit(Context& ctx);
  void stand(Context& ctx);
  void doubleDown(Context& ctx);
  void split(Context& ctx);
  void surrender(Context& ctx);
  void nextHand(Context& ctx);
  // Gives the turn: the decision clock starts once the narration before it
  // has been heard.
  void startThink(Context& ctx);

  // Dealer's play and settlement.
  static Outcome handOutcome(std::vector<Card> const& hand, std::vector<Card> const& dealerHand, bool split);
  void dealerPlays(Context& ctx);
  void finish(Context& ctx);

  // Bots.
  void addBot(Context& ctx, bool quiet);
  void removeBot(Context& ctx);
  void botsBet(Context& ctx);
  void playBot(Context& ctx, Bot& bot);
  std::string botName(Context& ctx, Bot const& bot, std::size_t hand) const;
  std::string botTotal(Context& ctx, std::vector<Card> const& list, bool split) const;
  void sayBots(Context& ctx);

  // Narration and sounds.
  std::string handLabel(Context& ctx, std::size_t hand) const;
  void sayHands(Context& ctx);
  std::string handsText(Context& ctx) const;
  std::string botsText(Context& ctx) const;
  std::string dealerText(Context& ctx) const;
  void sayCard(Context& ctx, Action action);
  void sayBalances(Context& ctx);
  void noteBalances(Context& ctx);
  void loadSounds(Context& ctx);
  static std::filesystem::path soundPath(std::string const& name);
  void dealSound(Context& ctx, bool toDealer);
  void dealSoundAt(Context& ctx, float pan, float distance);

  // Storage and saved tables.
  void store(Context& ctx);
  void writeSave(Context& ctx);
  // The save key between hands: saved, the table says goodbye and closes;
  // during a hand the player hears when it can be saved.
  void leaveSaved(Context& ctx) override;

  Shoe shoe;
  std::vector<Hand> hands;
  std::size_t current = 0;
  std::vector<Card> dealerCards;  // the up card first, the hole card second
  Phase phase = Phase::Betting;
  Question question = Question::None;
  long long balance = 1000;
  long long bet = 10;
  long long insurance = 0;
  std::int32_t handsPlayed = 0;
  long long saveSlot = 0;
  bool keyRepeat = false;
  std::uint32_t dealSounds = 0;
  std::vector<Bot> bots;
  blackjack::Dealer dealer;
  // The hand's outcome as told: the dealer's cards, what each hand won.
  DecidedLines decided;
  std::int32_t streak = 0;
  bool whaleCalled = false;
  bool rebet = false;
  bool playerTurn = false;
  std::string turnName;
  bool betsOpen = false;
  long long heardBalance = 1000;
  bool holeShown = false;
  bool questionShown = false;
  unsigned questionsAsked = 0;  // questions asked so far, the current one included
  std::string questionText;
  std::int32_t thinkSeconds = 0;
  std::mt19937 botGen;

 private:
  // Only a table saved before is written again on leaving, and its record
  // is always there: leaving never needs room in the list.
  bool unsaved() const override { return false; }
  long long savedSlot() const override { return saveSlot; }
  // A side question on screen outlasts a pause; the decision clock stops.
  bool questionOpen() const override { return question != Question::None && questionShown; }
  void holdTurn(Context& ctx) override { holdClock(ctx); }
  // Queues the start of the decision clock behind the turn's narration,
  // with the full think time or what a pause left of it.
  void queueClock(Context& ctx);
  Card draw();
  Hand& hand() { return hands[current]; }
};

}  // namespace orv
