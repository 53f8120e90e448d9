// The local table as the game screen drives it: keys, frames, the player's
// decision clock, pause and resume, help and leaving.

#include <numeric>
#include <string>

#include "base/lang.h"
#include "frame/context.h"
#include "games/action_names.h"
#include "games/blackjack/table.h"
#include "speech/speech.h"

namespace orv {

namespace {

namespace keys = blackjack::keys;

}  // namespace

void BlackjackGame::input(Context& ctx, Input const& in) {
  if (!in.down) return;
  Action const action = in.action;
  if (in.repeat && action != keys::BetUp && action != keys::BetDown) return;
  keyRepeat = in.repeat;
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);

  switch (action) {
    case actions::AddBot:
    case actions::RemoveBot:
      if (phase != Phase::Betting) {
        speech.sayNow(lang.get("blackjack.bot_between_hands"));
      } else if (saveSlot != 0) {
        speech.sayNow(lang.get("platform.local_saved_players"));
      } else if (action == actions::AddBot) {
        addBot(ctx, false);
      } else {
        removeBot(ctx);
      }
      return;
    case actions::WhoseTurn:
      if (phase == Phase::Playing && playerTurn) {
        speech.sayNow(lang.get("blackjack.t_your_turn"));
      } else if (!turnName.empty()) {
        speech.sayNow(lang.format("blackjack.online_turn", {Arg("name", turnName)}));
      } else if (phase == Phase::Betting && betsOpen) {
        speech.sayNow(lang.get("blackjack.online_betting"));
      } else {
        speech.sayNow(lang.get("blackjack.online_no_turn"));
      }
      return;
    case actions::Score:
      sayBalances(ctx);
      return;
    case actions::Save:
      saveKey(ctx);
      return;
    case actions::Round: {
      int const n = std::max(1, handsPlayed + (phase == Phase::Betting ? 1 : 0));
      speech.sayNow(lang.format("blackjack.hand_number", {Arg("n", n)}));
      return;
    }
    case keys::MyHands:
      speech.sayNow(hands.empty() ? lang.get("blackjack.no_hand") : handsText(ctx));
      return;
    case keys::DealerCards:
      speech.sayNow(dealerText(ctx));
      return;
    case keys::BalanceStake:
      if (phase == Phase::Playing) {
        long long const staked = std::accumulate(hands.begin(), hands.end(), insurance,
                                                 [](long long sum, Hand const& h) { return sum + h.stake; });
        speech.sayNow(lang.format("blackjack.balance_stake", {Arg("balance", balance), Arg("bet", staked)}));
      } else {
        speech.sayNow(lang.format("blackjack.balance_bet", {Arg("balance", balance), Arg("bet", bet)}));
      }
      return;
    case keys::WholeTable: {
      std::string text;
      for (std::string const& part : {handsText(ctx), botsText(ctx), dealerText(ctx)}) {
        if (part.empty()) continue;
        if (!text.empty()) text += ' ';
        text += part;
      }
      speech.sayNow(text);
      return;
    }
    default:
      break;
  }
  if (action >= keys::FirstCardKey && action <= keys::LastCardKey) {
    sayCard(ctx, action);
    return;
  }

  bool const play = action == actions::Activate || action == actions::Select ||
                    (action >= keys::BetUp && action <= keys::Surrender);
  if (!play) return;
  if (phase == Phase::Betting) {
    if (action == actions::Activate || action == actions::Select) {
      rebet = action == actions::Select;
      deal(ctx);
    } else if (action == keys::BetUp || action == keys::BetDown) {
      changeBet(ctx, action == keys::BetUp ? 10 : -10);
    } else {
      speech.sayNow(lang.get("blackjack.bet_first"));
    }
    return;
  }
  if (phase != Phase::Playing || hands.empty() || hand().done) return;
  switch (action) {
    case actions::Activate: stand(ctx); return;
    case actions::Select: hit(ctx); return;
    case keys::BetUp:
    case keys::BetDown:
      if (!in.repeat) speech.sayNow(lang.get("blackjack.bet_later"));
      return;
    case keys::Double: doubleDown(ctx); return;
    case keys::Split: split(ctx); return;
    case keys::Surrender: surrender(ctx); return;
    default: return;
  }
}

void BlackjackGame::update(Context& ctx, double seconds) {
  if (voice(ctx).idle()) {
    heardBalance = balance;
    for (auto& bot : bots) bot.heardBalance = bot.balance;
  }
  clockStart.update();
  if (!clockRunning || phase != Phase::Playing || hands.empty() || hand().done) return;
  clock -= seconds;
  if (clock > 0) return;
  dropClock(ctx);
  voice(ctx).interrupt();
  Hand& h = hand();
  voice(ctx).say(handLabel(ctx, current) +
                  ctx.lang->format("blackjack.online_you_timeout", {Arg("total", total(ctx, h.cards, false, h.split))}));
  h.done = true;
  nextHand(ctx);
}

void BlackjackGame::queueClock(Context& ctx) {
  if (thinkSeconds < 1) return;
  giveClock(thinkSeconds);
  Context* const host = &ctx;
  clockStart.queue(voice(ctx), [this, host] {
    if (phase != Phase::Playing || hands.empty() || hand().done || clock <= 0) return;
    clockRunning = true;
    // Each second of the countdown is voiced by a dealer of its own.
    host->deadline.start(clock, [](Context& c, int seconds) {
      // The countdown's takes start at once, outside the queue.
      blackjack::Dealer voice = blackjack::Dealer::seeded(Speech::Owner::host());
      return voice.count(c, seconds);
    });
  });
}

void BlackjackGame::resume(Context& ctx) {
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  if (ambience && !ambience->isPlaying()) ambience->play();
  if (question != Question::None) {
    // Behind what the cover held of the deal: the question follows the
    // cards it asks about (shown once, whichever call comes first).
    later(ctx, [this, &ctx, asked = questionsAsked] { showQuestion(ctx, asked); });
    return;
  }
  if (phase == Phase::Closing) {
    // Closed once what the pause cut of its last words has been said.
    later(ctx, [this] { over = true; });
    return;
  }
  turnName.clear();
  betsOpen = phase == Phase::Betting;
  if (!speech.idle()) {
    // What the pause cut is said again and the table goes on from there;
    // a held decision clock goes on once it has been heard.
    if (phase == Phase::Playing && clockHeld) queueClock(ctx);
    return;
  }
  if (phase == Phase::Betting) {
    speech.say(lang.format("blackjack.online_round", {Arg("n", handsPlayed + 1), Arg("bet", bet)}));
    return;
  }
  if (phase != Phase::Playing || hands.empty()) return;
  sayHands(ctx);
  sayBots(ctx);
  speech.say(dealerText(ctx));
  speech.say(handLabel(ctx, current) + lang.get("blackjack.your_turn"));
  if (clockHeld) queueClock(ctx);
}

std::string BlackjackGame::whoseTurn(Context& ctx) {
  Lang const& lang = *ctx.lang;
  if (phase == Phase::Playing && playerTurn && !hands.empty() && !hand().done)
    return handLabel(ctx, current) + lang.get("blackjack.your_turn");
  if (!turnName.empty()) return lang.format("blackjack.online_turn", {Arg("name", turnName)});
  // Between hands the player's move is the bet: the round's own line.
  if (phase == Phase::Betting && betsOpen)
    return lang.format("blackjack.online_round", {Arg("n", handsPlayed + 1), Arg("bet", bet)});
  return {};
}

void BlackjackGame::help(Context& ctx) {
  Lang const& lang = *ctx.lang;
  voice(ctx).interrupt();
  voice(ctx).say(lang.get(phase == Phase::Playing ? "blackjack.instructions_play" : "blackjack.instructions_bet"));
  voice(ctx).say(lang.format("blackjack.balance_bet", {Arg("balance", balance), Arg("bet", bet)}));
}

bool BlackjackGame::saveProgress(Context& ctx) {
  store(ctx);
  // Only a table saved before is written again: its entry is always there.
  if (saveSlot != 0 && !over) writeSave(ctx);
  return true;
}

bool BlackjackGame::farewell(Context& ctx) {
  // Left during a hand: its clock goes with the table, so that no time-out
  // cuts the goodbye.
  clockStart.cancel();
  dropClock(ctx);
  phase = Phase::Closing;
  return dealer.goodbye(ctx);
}

std::vector<std::string> BlackjackGame::unheardResults(Context& ctx) { return decided.unheard(*ctx.speech); }

// A saved table is written again on the way out: the question says it is kept.
std::string BlackjackGame::quitQuestion() {
  return saveSlot != 0 && !over ? "blackjack.ask_leave" : IGame::quitQuestion();
}

}  // namespace orv
