// The settlement of a hand at the online table: the dealer's bust or stand,
// his verdict on the player's hands, one line per settled hand or stake, a
// chip or rake sound, the remarks on streaks and large balances and the
// player's own balance. Also the dealer's voice for the turn timer.

#include <algorithm>
#include <cstdlib>

#include "base/json.h"
#include "base/lang.h"
#include "frame/context.h"
#include "games/blackjack/online_reading.h"
#include "games/blackjack/online_table.h"
#include "speech/speech.h"

namespace orv {

std::function<std::unique_ptr<Sound>(Context&, int)> BlackjackOnline::count() {
  return [](Context& ctx, int seconds) {
    // The countdown's takes start at once, outside the queue.
      blackjack::Dealer voice = blackjack::Dealer::seeded(Speech::Owner::host());
    return voice.count(ctx, seconds);
  };
}

std::vector<std::string> BlackjackOnline::unheardResults(Context& ctx) { return decided.unheard(*ctx.speech); }

void BlackjackOnline::result(Context& ctx, nlohmann::json const& message) {
  Lang const& lang = *ctx.lang;
  phase = "done";
  currentPlayer.clear();
  dealerCards = blackjack::cardsAt(message, "dealer");
  if (blackjack::handTotal(dealerCards) > 21) {
    dealer.dealerBusts(ctx);
    decided.say(voice(ctx), lang.get("blackjack.dealer_bust"));
  } else {
    dealer.dealerStands(ctx, dealerCards);
  }

  static nlohmann::json const none = nlohmann::json::array();
  auto const* found = jsonMember(message, "items");
  nlohmann::json const& items = found && found->is_array() ? *found : none;
  // No settlement moves more chips than this; a larger figure is cut down
  // so that sums and signs stay defined.
  constexpr std::int64_t kMostNet = 1'000'000'000'000'000;
  auto net = [](nlohmann::json const& item) { return jsonNumber<std::int64_t>(item, "net", 0, -kMostNet, kMostNet); };

  // The dealer's verdict counts the player's hands, not a surrender.
  long long counted = 0;
  std::int64_t total = 0;
  bool blackjack = false;
  bool allBust = true;
  for (auto const& item : items) {
    std::string const outcome = jsonText(item, "outcome");
    if (!isMe(jsonText(item, "player")) || outcome == "surrender") continue;
    ++counted;
    total += net(item);
    blackjack = blackjack || outcome == "blackjack";
    allBust = allBust && jsonFlag(item, "bust", false);
  }
  if (counted > 0) {
    dealer.result(ctx, total, blackjack, allBust);
    if (total > 0) {
      streak = std::max(streak, 0) + 1;
    } else if (total == 0) {
      streak = 0;
    } else {
      streak = std::min(streak, 0) - 1;
    }
  }

  if (auto const* balances = jsonMember(message, "balances"); balances && balances->is_array())
    for (auto const& entry : *balances) {
      std::string const name = jsonText(entry, "player");
      Seat* seat = findSeat(name);
      if (!seat) continue;
      seat->balance = jsonInteger<std::int64_t>(entry, "balance", 0);
      if (isMe(name)) myBalance = seat->balance;
    }

  bool won = false;
  bool lost = false;
  std::string mine;
  auto const own = [&](std::string const& text) {
    decided.say(voice(ctx), text);
    mine += (mine.empty() ? "" : " ") + text;
  };
  bool const dealerNatural = blackjack::isNatural(dealerCards, false);
  for (auto const& item : items) {
    std::string const player = jsonText(item, "player");
    std::string const outcome = jsonText(item, "outcome");
    std::int64_t const n = net(item);
    std::int32_t const hand = jsonNumber<std::int32_t>(item, "hand", 0);
    Seat const* seat = findSeat(player);
    std::string prefix;
    if (seat && seat->hands.size() >= 2 && hand >= 0)
      prefix = lang.format("blackjack.hand_label", {Arg("n", static_cast<long long>(hand) + 1)}) + " ";
    Arg const amount("n", static_cast<long long>(n));
    Arg const lostAmount("n", -static_cast<long long>(n));
    if (isMe(player)) {
      won = won || n > 0;
      lost = lost || n < 0;
      if (outcome == "win") {
        own(prefix + lang.format("blackjack.win", {amount}));
      } else if (outcome == "blackjack") {
        own(prefix + lang.format("blackjack.win_blackjack", {amount}));
      } else if (outcome == "push") {
        own(prefix + lang.get("blackjack.push"));
      } else if (outcome == "lose") {
        char const* key = jsonFlag(item, "bust", false) ? "blackjack.lose_bust"
                          : dealerNatural               ? "blackjack.lose_blackjack"
                                                        : "blackjack.lose";
        own(prefix + lang.format(key, {lostAmount}));
      } else if (outcome == "insurance") {
        if (n >= 1) {
          own(lang.format("blackjack.insurance_paid", {amount}));
        } else if (!insuranceLost) {
          own(lang.format("blackjack.insurance_lost", {lostAmount}));
        }
      } else if (outcome == "even_money") {
        own(lang.format("blackjack.even_money_paid", {amount}));
      }
      continue;
    }
    if (outcome == "left") {
      dealer.goodbye(ctx);
      continue;
    }
    if (outcome == "surrender" || outcome == "insurance") continue;
    char const* key = n >= 1 ? "blackjack.online_wins" : n == 0 ? "blackjack.online_pushes" : "blackjack.online_loses";
    char const* shortKey = n >= 1   ? "blackjack.online_wins_short"
                           : n == 0 ? "blackjack.online_pushes_short"
                                    : "blackjack.online_loses_short";
    Arg const size("n", static_cast<long long>(std::llabs(n)));
    if (prefix.empty()) {
      decided.say(voice(ctx), lang.format(key, {Arg("name", player), size}));
    } else {
      decided.say(voice(ctx), player + ", " + prefix + lang.format(shortKey, {size}));
    }
  }

  // The player's own lines of the hand are what back from a cover tells of
  // it; a hand the player sat out leaves the last one standing.
  if (!mine.empty()) lastResult = mine;
  if (won) {
    voice(ctx).sound(soundPath("chips_many"), std::nullopt, 1.0f, 1.0f, Bus::Effects);
  } else if (lost) {
    voice(ctx).sound(soundPath("rake"), std::nullopt, 1.0f, 1.0f, Bus::Effects);
  }
  if (isSeated()) {
    if (Seat const* mine = findSeat(myName)) dealer.afterHand(ctx, streak, mine->balance, whaleCalled);
    decided.say(voice(ctx), lang.format("blackjack.balance", {Arg("balance", static_cast<long long>(myBalance))}));
  }
}

}  // namespace orv
