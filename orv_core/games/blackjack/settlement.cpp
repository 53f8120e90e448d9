// The end of a deal: the dealer turns the hole card and draws to 17 while a
// hand can still be beaten, then every hand is paid, the balance, streak and
// local leaderboard are brought up to date, and the next bets are called.

#include <chrono>
#include <cstdlib>
#include <string>

#include "base/lang.h"
#include "base/log.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/offline_leaderboard.h"
#include "games/blackjack/table.h"
#include "speech/speech.h"

namespace orv {

namespace {

// Over 21, and neither surrendered nor a natural: a hand whose result does
// not depend on the dealer's drawing.
bool settledAlready(std::vector<blackjack::Card> const& cards, bool split, bool surrendered) {
  return surrendered || blackjack::handTotal(cards) > 21 || blackjack::isNatural(cards, split);
}

}  // namespace

BlackjackGame::Outcome BlackjackGame::handOutcome(std::vector<Card> const& hand,
                                                  std::vector<Card> const& dealerHand, bool split) {
  return blackjack::handOutcome(hand, dealerHand, split);
}

void BlackjackGame::dealerPlays(Context& ctx) {
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  playerTurn = false;
  later(ctx, [this] { turnName.clear(); });

  speech.sound(soundPath("flip"), std::nullopt, 1.0f, 1.0f, Bus::Effects);
  dealer.holeCard(ctx, dealerCards[1]);
  later(ctx, [this] { holeShown = true; });
  decided.say(speech, lang.format("blackjack.dealer_reveals", {Arg("card", cardName(ctx, dealerCards[1])),
                                                       Arg("total", total(ctx, dealerCards, true, false))}));

  bool live = false;
  for (auto const& h : hands) live = live || !(h.evenMoney || settledAlready(h.cards, h.split, h.surrendered));
  for (auto const& bot : bots)
    for (auto const& h : bot.hands) live = live || !settledAlready(h.cards, h.split, h.surrendered);
  if (live) {
    while (blackjack::dealerDraws(dealerCards)) {
      Card const c = draw();
      dealerCards.push_back(c);
      dealSound(ctx, true);
      dealer.card(ctx, c);
      decided.say(speech, lang.format("blackjack.dealer_draws", {Arg("card", cardName(ctx, c)),
                                                         Arg("total", total(ctx, dealerCards, true, false))}));
    }
  }
  finish(ctx);
}

void BlackjackGame::finish(Context& ctx) {
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  phase = Phase::Betting;
  speech.pause(0.3);
  bool const dealerNatural = dealerCards.size() == 2 && blackjack::handTotal(dealerCards) == 21;

  if (insurance >= 1) {
    long long const added = dealerNatural ? 3 * insurance : 0;
    balance += added;
    decided.say(speech, lang.format("blackjack.insurance_paid", {Arg("n", added - insurance)}));
    insurance = 0;
  }

  if (blackjack::handTotal(dealerCards) > 21) {
    dealer.dealerBusts(ctx);
    decided.say(speech, lang.get("blackjack.dealer_bust"));
  } else {
    dealer.dealerStands(ctx, dealerCards);
  }

  // The deal's result over the hands played out against the dealer.
  long long net = 0;
  bool counted = false;
  bool anyBlackjack = false;
  for (auto const& h : hands) {
    if (h.surrendered || h.evenMoney) continue;
    counted = true;
    Outcome const outcome = handOutcome(h.cards, dealerCards, h.split);
    net += blackjack::payout(outcome, h.stake) - h.stake;
    anyBlackjack = anyBlackjack || outcome == Outcome::Blackjack;
  }
  if (counted) {
    bool allBust = true;
    for (auto const& h : hands) allBust = allBust && blackjack::handTotal(h.cards) > 21;
    dealer.result(ctx, net, anyBlackjack, allBust);
    if (net > 0) {
      streak = (streak > 0 ? streak : 0) + 1;
    } else if (net < 0) {
      streak = (streak < 0 ? streak : 0) - 1;
    } else {
      streak = 0;
    }
  }

  for (auto const& h : hands) {
    if (!h.evenMoney) continue;
    balance += 2 * h.stake;
    speech.sound(soundPath("chips_many"), std::nullopt, 1.0f, 1.0f, Bus::Effects);
    decided.say(speech, lang.format("blackjack.even_money_paid", {Arg("n", h.stake)}));
  }

  bool anyWin = false;
  bool anyLoss = false;
  for (std::size_t i = 0; i < hands.size(); ++i) {
    Hand const& h = hands[i];
    if (h.surrendered || h.evenMoney) continue;
    Outcome const outcome = handOutcome(h.cards, dealerCards, h.split);
    balance += blackjack::payout(outcome, h.stake);
    std::string text = handLabel(ctx, i);
    switch (outcome) {
      case Outcome::Blackjack:
        text += lang.format("blackjack.win_blackjack", {Arg("n", (3 * h.stake) / 2)});
        anyWin = true;
        break;
      case Outcome::Win:
        text += lang.format("blackjack.win", {Arg("n", h.stake)});
        anyWin = true;
        break;
      case Outcome::Push:
        text += lang.get("blackjack.push");
        break;
      case Outcome::Lose: {
        char const* key = blackjack::handTotal(h.cards) > 21 ? "blackjack.lose_bust"
                          : dealerNatural                    ? "blackjack.lose_blackjack"
                                                             : "blackjack.lose";
        text += lang.format(key, {Arg("n", h.stake)});
        anyLoss = true;
        break;
      }
    }
    decided.say(speech, text);
  }
  if (anyWin) {
    speech.sound(soundPath("chips_many"), std::nullopt, 1.0f, 1.0f, Bus::Effects);
  } else if (anyLoss) {
    speech.sound(soundPath("rake"), std::nullopt, 1.0f, 1.0f, Bus::Effects);
  }

  for (auto& bot : bots) {
    for (std::size_t j = 0; j < bot.hands.size(); ++j) {
      BotHand const& h = bot.hands[j];
      if (h.surrendered) continue;
      long long const amount = blackjack::payout(handOutcome(h.cards, dealerCards, h.split), h.stake);
      bot.balance += amount;
      long long const botNet = amount - h.stake;
      char const* key = botNet > 0    ? "blackjack.online_wins"
                        : botNet == 0 ? "blackjack.online_pushes"
                                      : "blackjack.online_loses";
      decided.say(speech, lang.format(key, {Arg("name", botName(ctx, bot, j)), Arg("n", std::llabs(botNet))}));
    }
    bot.hands.clear();
  }

  store(ctx);
  dealer.afterHand(ctx, streak, balance, whaleCalled);
  noteBalances(ctx);
  decided.say(speech, lang.format("blackjack.balance", {Arg("balance", balance)}));

  long long const now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  Storage& storage = *ctx.storage;
  if (balance > leaderboard::offlineWeekBest(storage, "blackjack", now)) {
    storage.submitScore("blackjack", balance);
    storage.save();
    if (net >= 1) {
      auto const place = leaderboard::offlinePlace(storage, "blackjack", balance, now);
      decided.say(speech, lang.format("blackjack.place", {Arg("score", balance), Arg("best", place.best),
                                                  Arg("week", place.week), Arg("all", place.all)}));
    }
  }

  log::write("blackjack: hand " + std::to_string(handsPlayed) + ", balance " + std::to_string(balance));
  askBets(ctx);
}

}  // namespace orv
