// The player's side of a deal: the insurance, even-money and surrender
// questions, the dealer's peek, and hit, stand, double down and split on
// each hand in turn.

#include <memory>
#include <utility>
#include <vector>

#include "base/lang.h"
#include "base/paths.h"
#include "frame/context.h"
#include "frame/menu_screen.h"
#include "games/blackjack/table.h"
#include "speech/speech.h"

namespace orv {

namespace {

// Takes a question menu off the stack by its identity: only when it is the
// top screen, never whatever else may stand there.
void closeMenu(Context& ctx, Screen const* menu) {
  if (!ctx.screens.empty() && ctx.screens.back().get() == menu) ctx.pop();
}

}  // namespace

// Puts the table into the question phase at once, but shows the menu only when the queued call is
// reached, after the speech queued before it. The round goes on from answer().
void BlackjackGame::ask(Context& ctx, Question q) {
  Lang const& lang = *ctx.lang;
  phase = Phase::Question;
  question = q;
  if (q != Question::Surrender) dealer.insurance(ctx, q == Question::EvenMoney);
  long long const stake = hand().stake;
  switch (q) {
    case Question::EvenMoney:
      questionText = lang.format("blackjack.ask_even_money", {Arg("n", stake)});
      break;
    case Question::Insurance:
      // Half the stake in whole numbers, the same division as in answer(): a stake of 25 offers
      // 12.
      questionText = lang.format("blackjack.ask_insurance", {Arg("n", stake / 2)});
      break;
    case Question::Surrender:
      questionText = lang.format("blackjack.ask_surrender", {Arg("n", stake / 2)});
      break;
    case Question::None:
      break;
  }
  questionShown = false;
  ++questionsAsked;
  // The count is copied into the call. If question 4 has been asked by the time the call for
  // question 3 runs, the numbers differ and showQuestion does nothing.
  later(ctx, [this, &ctx, asked = questionsAsked] { showQuestion(ctx, asked); });
}

void BlackjackGame::showQuestion(Context& ctx, unsigned asked) {
  // A call queued for an earlier question (back from a cover, its step left
  // behind the game's lines) never shows a later one ahead of its deal.
  if (question == Question::None || questionShown || asked != questionsAsked) return;
  // Keeps a repeated call for the same question from pushing a second menu.
  questionShown = true;
  Context* const c = &ctx;
  std::string const title = questionText;
  // Built without items at first, because the replies need the menu's address to close it.
  auto menu = std::make_unique<MenuScreen>([title] { return title; }, std::vector<MenuItem>{}, 0);
  Screen const* const self = menu.get();
  // The replies hold a bare `this`. The token tells them whether the table still exists, and it
  // must be checked before answer() is called.
  std::weak_ptr<int> const table = lifeToken();
  auto reply = [this, self, table](bool yes) {
    return [this, self, table, yes](Context& ctx) {
      closeMenu(ctx, self);
      if (!table.expired()) answer(ctx, yes);
    };
  };
  menu->items = {{[c] { return c->lang->get("platform.yes"); }, reply(true)},
                 {[c] { return c->lang->get("platform.no"); }, reply(false)}};
  // No is preselected, and going back also answers no, so a hasty key press never spends chips.
  menu->selected = 1;
  menu->dialog = true;
  menu->onBack = reply(false);
  ctx.push(std::move(menu));
}

void BlackjackGame::answer(Context& ctx, bool yes) {
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  // The question is copied and cleared before anything else, so a second reply finds None and
  // changes nothing. It also leaves the way free for a new question.
  Question const q = question;
  question = Question::None;
  questionShown = false;
  if (q == Question::None) return;
  phase = Phase::Playing;
  Hand& h = hand();
  switch (q) {
    case Question::Insurance:
      if (yes) {
        insurance = h.stake / 2;
        balance -= insurance;
        store(ctx);
        speech.sound(soundPath("chip_01"), std::nullopt, 1.0f, 1.0f, Bus::Effects);
        speech.say(lang.format("blackjack.insurance_taken", {Arg("n", insurance)}));
        noteBalances(ctx);
      }
      // Yes and no both go on to the dealer's peek; the answer only decides whether `insurance` is
      // above 0.
      afterInsurance(ctx);
      return;
    case Question::EvenMoney:
      if (yes) {
        // The hand is finished, but the peek still has to come, since a dealer's blackjack ends
        // the round there.
        h.done = true;
        h.evenMoney = true;
        speech.say(lang.get("blackjack.online_you_even_money"));
      }
      afterInsurance(ctx);
      return;
    case Question::Surrender:
      if (!yes) {
        speech.say(lang.get("blackjack.your_turn"));
        // surrender() dropped the clock before asking, so declining has to start the thinking time
        // again.
        startThink(ctx);
        return;
      }
      h.done = true;
      h.surrendered = true;
      balance += h.stake / 2;
      store(ctx);
      dealer.surrenders(ctx);
      speech.sound(soundPath("rake"), std::nullopt, 1.0f, 1.0f, Bus::Effects);
      speech.say(lang.format("blackjack.surrendered", {Arg("n", h.stake / 2)}));
      noteBalances(ctx);
      nextHand(ctx);
      return;
    case Question::None:
      return;
  }
}

// Goes on once insurance and even money are settled. A dealer's blackjack goes straight to
// finish(), with no turn for the player or the bots; otherwise the player's first hand is passed
// over if already decided, or opened for play.
void BlackjackGame::afterInsurance(Context& ctx) {
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  Card const up = dealerCards[0];
  // The dealer peeks under an ace or a ten-valued card.
  if ((up.rank == 1 || up.rank >= 10) && blackjack::isNatural(dealerCards, false)) {
    dealer.card(ctx, dealerCards[1]);
    // Queued, so the hole card counts as shown only when the narration gets there.
    later(ctx, [this] { holeShown = true; });
    speech.say(lang.get("blackjack.dealer_peeks"));
    finish(ctx);
    return;
  }
  if (insurance >= 1) {
    speech.say(lang.format("blackjack.insurance_lost", {Arg("n", insurance)}));
    // The chips left the balance when the insurance was taken, so a loss only clears the amount.
    insurance = 0;
  } else if (up.rank == 1) {
    speech.say(lang.get("blackjack.online_no_blackjack"));
  }
  Hand& first = hands[0];
  if (first.evenMoney) {
    nextHand(ctx);
    return;
  }
  if (blackjack::isNatural(first.cards, false)) {
    dealer.natural(ctx, first.cards);
    // A natural needs no decision; marking it done lets nextHand pass on to the bots.
    first.done = true;
    nextHand(ctx);
    return;
  }
  // The player is seat 0, and the count is the bots plus one.
  dealer.turn(ctx, 0, static_cast<int>(bots.size()) + 1, first.cards, true);
  playerTurn = true;
  speech.say(lang.get("blackjack.your_turn"));
  startThink(ctx);
}

void BlackjackGame::hit(Context& ctx) {
  dropClock(ctx);
  voice(ctx).interrupt();
  Card const c = draw();
  hand().cards.push_back(c);
  dealSound(ctx, false);
  dealer.drawn(ctx, c);
  Hand const& h = hand();
  voice(ctx).say(handLabel(ctx, current) +
                  ctx.lang->format("blackjack.you_draw",
                                   {Arg("card", cardName(ctx, c)), Arg("total", total(ctx, h.cards, false, h.split))}));
  dealer.afterDraw(ctx, h.cards, true);
  // 21 ends the hand just as a bust does, without waiting for a stand.
  if (blackjack::handTotal(h.cards) >= 21) {
    hand().done = true;
    nextHand(ctx);
  } else {
    startThink(ctx);
  }
}

void BlackjackGame::stand(Context& ctx) {
  dropClock(ctx);
  voice(ctx).interrupt();
  Hand& h = hand();
  dealer.stands(ctx, h.cards, true);
  voice(ctx).say(handLabel(ctx, current) +
                  ctx.lang->format("blackjack.you_stand", {Arg("total", total(ctx, h.cards, false, h.split))}));
  h.done = true;
  nextHand(ctx);
}

void BlackjackGame::doubleDown(Context& ctx) {
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  Hand& h = hand();
  // Cards are checked before chips, so a hand of three cards hears the card rule even when the
  // chips are short too. A refusal returns before dropClock, leaving the thinking time running.
  char const* refusal = h.cards.size() != 2 || h.splitAces ? "blackjack.double_two_cards"
                        : balance < h.stake                ? "blackjack.double_no_chips"
                                                           : nullptr;
  if (refusal) {
    speech.interrupt();
    dealer.cannotDouble(ctx);
    speech.say(lang.get(refusal));
    return;
  }
  dropClock(ctx);
  speech.interrupt();
  // The second stake is paid first: with 120 chips and a stake of 50, the balance falls to 70 and
  // the hand then carries 100.
  balance -= h.stake;
  h.stake *= 2;
  store(ctx);
  dealer.doubles(ctx, h.split);
  speech.sound(soundPath("chips_many"), std::nullopt, 1.0f, 1.0f, Bus::Effects);
  speech.say(handLabel(ctx, current) + lang.format("blackjack.you_double", {Arg("bet", h.stake)}));

  Card const c = draw();
  h.cards.push_back(c);
  dealSound(ctx, false);
  dealer.drawn(ctx, c);
  speech.say(lang.format("blackjack.you_draw",
                         {Arg("card", cardName(ctx, c)), Arg("total", total(ctx, h.cards, false, h.split))}));
  dealer.afterDraw(ctx, h.cards, true);
  noteBalances(ctx);
  // A doubled hand gets exactly one card, so it is done whatever its total.
  h.done = true;
  nextHand(ctx);
}

void BlackjackGame::split(Context& ctx) {
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  Hand& h = hand();
  // Compared by value, so a king and a ten may be split.
  bool const pair = h.cards.size() == 2 && blackjack::cardValue(h.cards[0]) == blackjack::cardValue(h.cards[1]);
  if (!pair || hands.size() >= 4 || h.splitAces) {
    // The limit of four hands is named first, then split aces; what remains is not a pair.
    char const* key = hands.size() >= 4 ? "blackjack.split_four"
                      : h.splitAces      ? "blackjack.split_aces_again"
                                         : "blackjack.split_pair";
    speech.sayNow(lang.get(key));
    return;
  }
  if (balance < h.stake) {
    speech.sayNow(lang.get("blackjack.split_no_chips"));
    return;
  }
  dropClock(ctx);
  speech.interrupt();
  balance -= h.stake;
  store(ctx);
  Card const first = h.cards[0];
  // Called before the insertion, so the dealer gets the number of hands before this split.
  dealer.splits(ctx, first, hands.size());

  bool const aces = first.rank == 1;
  Hand second;
  second.cards.push_back(h.cards[1]);
  second.stake = h.stake;
  second.split = true;
  second.splitAces = aces;
  h.cards.pop_back();
  h.split = true;
  h.splitAces = aces;
  h.cards.push_back(draw());
  second.cards.push_back(draw());
  // Split aces are done with their one card each. Other halves are done only at 21, such as a ten
  // that drew an ace.
  for (Hand* each : {&h, &second}) each->done = aces || blackjack::handTotal(each->cards) > 20;
  // The insertion may move the hands in memory, so `h` must not be used from here on. `current`
  // still points at the first half, which is why hand() is called again below.
  hands.insert(hands.begin() + static_cast<std::ptrdiff_t>(current) + 1, std::move(second));

  speech.sound(soundPath("chips_many"), std::nullopt, 1.0f, 1.0f, Bus::Effects);
  speech.say(lang.get(aces ? "blackjack.you_split_aces" : "blackjack.you_split"));
  dealSound(ctx, false);
  dealSound(ctx, false);
  sayHands(ctx);
  noteBalances(ctx);
  if (hand().done) {
    nextHand(ctx);
  } else {
    speech.say(handLabel(ctx, current) + lang.get("blackjack.your_turn"));
    startThink(ctx);
  }
}

// Only asks: half the stake comes back in answer() after a yes. An untouched, unsplit hand of two
// cards is required.
void BlackjackGame::surrender(Context& ctx) {
  if (hands.size() == 1 && hands[0].cards.size() == 2) {
    dropClock(ctx);
    voice(ctx).interrupt();
    ask(ctx, Question::Surrender);
  } else {
    // A split hand of two cards is refused for the split, not for its cards.
    voice(ctx).sayNow(ctx.lang->get(hands.size() > 1 ? "blackjack.surrender_split" : "blackjack.surrender_first"));
  }
}

// Moves on to the first hand not yet done, or ends the player's part when there is none. Callers
// mark the hand they finished as done first; otherwise the search would stop at it again.
void BlackjackGame::nextHand(Context& ctx) {
  for (std::size_t i = 0; i < hands.size(); ++i) {
    if (hands[i].done) continue;
    std::size_t const old = current;
    current = i;
    // Still the same hand, so it is neither announced again nor given a new clock.
    if (old == i) return;
    Hand const& h = hands[i];
    voice(ctx).say(handLabel(ctx, i) + cards(ctx, h.cards) + ". " + total(ctx, h.cards, false, h.split) + ". " +
                    ctx.lang->get("blackjack.your_turn"));
    startThink(ctx);
    return;
  }
  playerTurn = false;
  // The player's part is done: what follows is the round's course, told
  // even when a save comes before it is heard.
  voice(ctx).endAnswer();
  for (auto& bot : bots) {
    // A bot with a natural has nothing to decide and is passed over.
    if (bot.hands.empty() || blackjack::isNatural(bot.hands.front().cards, false)) continue;
    playBot(ctx, bot);
  }
  // The bots draw from the shoe within the loop above, so the dealer's turn starts with their
  // cards already gone, even if the telling is still under way.
  dealerPlays(ctx);
}

void BlackjackGame::startThink(Context& ctx) { queueClock(ctx); }

}  // namespace orv
