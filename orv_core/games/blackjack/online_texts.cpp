// What the online blackjack table says about cards, hands and totals, built
// from the phrases when asked for; the card and total keys; and the yes/no
// questions that leave the table running beneath them.

#include "base/lang.h"
#include "frame/context.h"
#include "games/action_names.h"
#include "frame/menu_screen.h"
#include "games/cards/card_names.h"
#include "games/blackjack/online_table.h"
#include "speech/speech.h"

namespace orv {

std::string BlackjackOnline::cardName(Context& ctx, Card c) { return blackjack::cardName(*ctx.lang, c); }

std::string BlackjackOnline::cardsText(Context& ctx, Hand const& cards) {
  return blackjack::cardList(*ctx.lang, cards);
}

// The order of the tests matters: a natural is named before the total is worked out, and a bust is
// caught before softness is asked about. An ace and a king give the blackjack wording when split
// is false; with split true the same two cards are read as a total of 21.
std::string BlackjackOnline::totalText(Lang const& lang, Hand const& cards, bool split) {
  if (blackjack::isNatural(cards, split)) return lang.get("blackjack.total_blackjack");
  int const total = blackjack::handTotal(cards);
  if (total > 21) return lang.format("blackjack.online_total_bust", {Arg("n", total)});
  return lang.format(blackjack::isSoft(cards) ? "blackjack.total_soft" : "blackjack.total", {Arg("n", total)});
}

// index counts from 0 and the spoken number from 1, so index 1 of two hands is announced as hand
// 2. The trailing space lets callers append the cards or total directly.
std::string BlackjackOnline::handPrefix(Lang const& lang, std::vector<Hand> const& hands, std::size_t index) {
  if (hands.size() < 2) return {};
  return lang.format("blackjack.hand_label", {Arg("n", static_cast<long long>(index + 1))}) + " ";
}

std::string BlackjackOnline::myHandsText(Context& ctx) const {
  Lang const& lang = *ctx.lang;
  Seat const* mine = findSeat(myName);
  if (!mine || mine->hands.empty()) return lang.get("blackjack.no_hand");
  // A lone hand is judged with split false and can be called a blackjack. Once there are several
  // they come from a split, so the loop below passes true and a two-card 21 is read as a plain
  // total.
  if (mine->hands.size() == 1) {
    Hand const& hand = mine->hands.front();
    return lang.format("blackjack.your_hand",
                       {Arg("cards", cardsText(ctx, hand)), Arg("total", totalText(lang, hand, false))});
  }
  std::string text;
  for (std::size_t k = 0; k < mine->hands.size(); ++k) {
    if (!text.empty()) text += " ";
    text += handPrefix(lang, mine->hands, k) + cardsText(ctx, mine->hands[k]) + ". " +
            totalText(lang, mine->hands[k], true) + ".";
  }
  return text;
}

std::string BlackjackOnline::turnText(Context& ctx) const {
  Lang const& lang = *ctx.lang;
  // Both conditions are needed: in "turns" with no current player yet, the answer falls through to
  // the no-turn wording.
  if (phase == "turns" && !currentPlayer.empty())
    return isMyTurn() ? lang.get("blackjack.t_your_turn") : lang.format("blackjack.online_turn", {Arg("name", currentPlayer)});
  return lang.get(phase == "betting" ? "blackjack.online_betting" : "blackjack.online_no_turn");
}

std::string BlackjackOnline::balanceText(Context& ctx) const {
  std::int64_t const stake = myStake();
  // A stake of 0 means no hand in play. With a stake of 50 and myBet at 10 the player hears 50;
  // with no stake, 10.
  return ctx.lang->format("blackjack.balance_bet", {Arg("balance", static_cast<long long>(myBalance)),
                                                    Arg("bet", static_cast<long long>(stake >= 1 ? stake : myBet))});
}

std::string BlackjackOnline::dealerText(Context& ctx) const {
  Lang const& lang = *ctx.lang;
  if (dealerCards.empty()) return lang.get("blackjack.dealer_none");
  // A single card is the up card, so it is named without a total.
  if (dealerCards.size() == 1)
    return lang.format("blackjack.dealer_shows", {Arg("card", cardName(ctx, dealerCards[0]))});
  return lang.format("blackjack.dealer_hand",
                     {Arg("cards", cardsText(ctx, dealerCards)), Arg("total", totalText(lang, dealerCards, false))});
}

void BlackjackOnline::sayCard(Context& ctx, Action action) {
  Lang const& lang = *ctx.lang;
  // d is the card's position counted from 1, and 0 stands for the total. The subtraction relies on
  // the digit actions being consecutive: Digit3 gives 3.
  std::size_t d = 0;
  using namespace actions;
  if (action >= Digit1 && action <= Digit9) d = static_cast<std::size_t>(action - Digit1 + 1);
  if (action >= ShiftDigit1 && action <= ShiftDigit9) d = static_cast<std::size_t>(action - ShiftDigit1 + 1);
  bool const dealerAsked = (action >= ShiftDigit1 && action <= ShiftDigit9) || action == blackjack::keys::DealerTotal;

  if (dealerAsked) {
    if (dealerCards.empty()) {
      voice(ctx).sayNow(lang.get("blackjack.dealer_none"));
      return;
    }
    // One dealer card before "done" means the second is still face down.
    bool const holeHidden = dealerCards.size() == 1 && phase != "done";
    if (d == 0) {
      int const total = blackjack::handTotal(dealerCards);
      if (blackjack::isNatural(dealerCards, false)) {
        voice(ctx).sayNow(lang.get("blackjack.total_blackjack"));
      } else {
        // Over 21 the softness is not asked about and the bare number is spoken.
        bool const soft = total <= 21 && blackjack::isSoft(dealerCards);
        voice(ctx).sayNow(lang.format(soft ? "blackjack.total_soft" : "blackjack.total", {Arg("n", total)}));
      }
    } else if (d == 2 && holeHidden) {
      // This must come before the size check: with one card shown, 2 is also greater than the size
      // and would be answered as a card that doesn't exist.
      voice(ctx).sayNow(lang.get("blackjack.hole_hidden"));
    } else if (d > dealerCards.size()) {
      voice(ctx).sayNow(lang.format("blackjack.dealer_no_card", {Arg("n", static_cast<long long>(d))}));
    } else {
      voice(ctx).sayNow(cardName(ctx, dealerCards[d - 1]));
    }
    return;
  }

  Seat const* mine = findSeat(myName);
  if (!mine || mine->hands.empty()) {
    voice(ctx).sayNow(lang.get("blackjack.no_hand"));
    return;
  }
  // Outside the player's turn the keys read the first hand. On it they follow the hand being
  // played, provided the index still fits the mirrored hands.
  std::size_t index = 0;
  if (isMyTurn() && myHandIndex < mine->hands.size()) index = myHandIndex;
  Hand const& hand = mine->hands[index];
  std::string text = handPrefix(lang, mine->hands, index);
  if (d == 0) {
    text += totalText(lang, hand, mine->hands.size() >= 2);
  } else if (d <= hand.size()) {
    text += cardName(ctx, hand[d - 1]);
  } else {
    text += lang.format("blackjack.no_card", {Arg("n", static_cast<long long>(d))});
  }
  voice(ctx).sayNow(text);
}

// Pushes the dialog and returns at once; the answer arrives later through the callback. Yes, No
// and going back all lead to the same reply code, and going back counts as No.
void BlackjackOnline::ask(Context& ctx, std::string const& text, std::function<void(Context&, bool)> answer) {
  // One question at a time: an older one goes unanswered.
  dropQuestion(ctx);
  // Set only after dropQuestion, which clears it.
  asking = true;
  Context* const host = &ctx;
  // The dialog can outlast the table, so its callbacks hold a weak reference and test it before
  // touching any member.
  std::weak_ptr<int> const screen = alive;
  // Shared by all the reply callbacks, so that whichever runs first is the only one to count.
  auto answered = std::make_shared<bool>(false);
  auto reply = [this, screen, answer, answered](bool yes) {
    return [this, screen, answer, answered, yes](Context& ctx) {
      if (*answered) return;
      *answered = true;
      if (screen.expired()) {
        // The table is gone; only the question itself is left to close.
        ctx.pop();
        return;
      }
      // The old question goes before the answer runs. The answer may ask a new one, which a later
      // drop would take away instead.
      dropQuestion(ctx);
      answer(ctx, yes);
    };
  };
  std::vector<MenuItem> items{{[host] { return host->lang->get("platform.yes"); }, reply(true)},
                              {[host] { return host->lang->get("platform.no"); }, reply(false)}};
  // The final 1 opens the dialog on the second item, No.
  auto menu = std::make_unique<MenuScreen>([text] { return text; }, std::move(items), 1);
  menu->dialog = true;
  menu->onBack = reply(false);
  // Taken before the move, which empties menu. The stack owns the dialog; this pointer only
  // identifies it for removal.
  questionScreen = menu.get();
  ctx.push(std::move(menu));
}

// Clears the table's own record first, then removes the dialog by identity, so it need not be on
// top. It leaves insuranceAsking untouched.
void BlackjackOnline::dropQuestion(Context& ctx) {
  asking = false;
  Screen const* const dialog = questionScreen;
  questionScreen = nullptr;
  ctx.remove(dialog);
}

// Does nothing when the open question is another one, such as surrender, which therefore stays up.
void BlackjackOnline::closeQuestion(Context& ctx) {
  if (!insuranceAsking) return;
  insuranceAsking = false;
  dropQuestion(ctx);
}

}  // namespace orv
